// Consultas de CNPJ e CEP contra serviços JSON falsos em 127.0.0.1, as
// conferências de documentos e a extração da chave.
#include "tests/bridge/PonteApoio.h"

#include "bridge/QuorDoxConsultas.h"

namespace consultas_ponte_test {

namespace {

// The status defaults to 200, so just the error case passes another. The body goes out as given
// under a JSON content type, which lets the HTML case fail on its content and not on its header.
TRespostaHttps Json(const QByteArray& corpo, int status = 200)
{
    TRespostaHttps r;
    r.Status = status;
    r.Corpo = corpo;
    r.TipoConteudo = "application/json; charset=utf-8";
    return r;
}

// The expected values in CNPJPreencheOsDadosDaEmpresa depend on the double spaces, lower case,
// padded phone and dotted CEP here. The failure test removes the email member by its exact text,
// so a change to it here must be repeated there, or the replace does nothing.
const QByteArray EmpresaJson = R"({"nome":"Empresa  Teste  ltda","fantasia":"Teste","logradouro":"Rua das Flores",
"numero":"10","complemento":"SALA 2","bairro":"Centro","cep":"01.001-000","uf":"sp","municipio":"São Paulo",
"telefone":" (11) 3333-4444 ","abertura":"05/03/2001","email":"contato@teste.com.br","situacao":"ATIVA"})";

class ConsultasTeste : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no lookup runs against
        // a server that did not start.
        ASSERT_TRUE(servico.Ok()) << servico.Erro().toStdString();
        GravaConfig(QStringLiteral("URL_CONSULTA_CNPJ"), servico.Endereco());
        // The CNPJ address is stored without a final slash and this one with it, while the routes
        // the tests register begin with a single slash in both cases.
        GravaConfig(QStringLiteral("URL_CONSULTA_CEP"), servico.Endereco() + QStringLiteral("/"));
        GravaConfig(QStringLiteral("URL_RECEITA_CNPJ"), QStringLiteral("https://receita.teste/cnpjreva"));
        DefineCAConsultas(TServidorHttpsFalso::ArquivoCAServidor());
    }
    void TearDown() override
    {
        // The CA is set through a free function, outside the fixture, so it is cleared here to
        // keep this server's file from reaching later tests.
        DefineCAConsultas(QString());
        TestePonte::TearDown();
    }
    // GoogleTest builds a new fixture for each test, so the routes and the request count start
    // afresh.
    TServidorHttpsFalso servico;
};

} // namespace

TEST_F(ConsultasTeste, CNPJPreencheOsDadosDaEmpresa)
{
    servico.Responde("/v1/cnpj/12345678000195", Json(EmpresaJson));
    TDadosEmpresa d;
    // The punctuated number has to reach the service as bare digits, as in the route above.
    dox->ConsultaCNPJ(QStringLiteral("12.345.678/0001-95"), d);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(d.Razao, QStringLiteral("EMPRESA TESTE LTDA"));
    EXPECT_EQ(d.Fantasia, QStringLiteral("TESTE"));
    EXPECT_EQ(d.Logradouro, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(d.Numero, QStringLiteral("10"));
    EXPECT_EQ(d.Complemento, QStringLiteral("SALA 2"));
    EXPECT_EQ(d.Bairro, QStringLiteral("CENTRO"));
    // The CEP is held as an integer: "01.001-000" becomes 01001000 and then 1001000, so the
    // leading zero is lost.
    EXPECT_EQ(d.CEP, 1001000);
    EXPECT_EQ(d.UF, QStringLiteral("SP"));
    EXPECT_EQ(d.Municipio, QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(d.Telefone, QStringLiteral("(11) 3333-4444"));
    // The date is read day first: 05/03/2001 is 5 March.
    EXPECT_EQ(d.Abertura, QDate(2001, 3, 5));
    EXPECT_EQ(d.Email, QStringLiteral("contato@teste.com.br"));
    EXPECT_EQ(servico.UltimaRequisicao().Metodo, QByteArray("GET"));
}

TEST_F(ConsultasTeste, CNPJComFalhaAvisaELevaAoSiteDaReceita)
{
    QByteArray semEmail = EmpresaJson;
    semEmail.replace(R"("email":"contato@teste.com.br",)", "");
    struct Caso {
        const char* nome;
        TRespostaHttps resposta;
        bool razaoLida;
    };
    // A missing email alone counts as a failure, though the rest of that reply is readable. The
    // other two replies give no company data at all.
    const Caso casos[] = {{"sem email", Json(semEmail), true},
                          {"erro HTTP", Json(R"({"status":"ERROR"})", 429), false},
                          {"não é JSON", Json("<html>limite</html>"), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        servico.Responde("/v1/cnpj/12345678000195", c.resposta);
        TDadosEmpresa d;
        // This leftover value shows that the record is cleared even when nothing can be read from
        // the reply.
        d.Razao = QStringLiteral("ANTIGA");
        dox->ConsultaCNPJ(QStringLiteral("12345678000195"), d);
        ASSERT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Não foi possível o carregamento de dados automático!"
                                                                "\rVocê será redirecionado para o site da receita!")});
        EXPECT_EQ(dialogos.Ultimo().Inicial, QStringLiteral("https://receita.teste/cnpjreva"));
        // O que foi lido antes da falha fica; nada do registro anterior.
        EXPECT_EQ(d.Razao, c.razaoLida ? QStringLiteral("EMPRESA TESTE LTDA") : QString());
        EXPECT_EQ(d.Abertura, c.razaoLida ? QDate(2001, 3, 5) : QDate());
    }
}

TEST_F(ConsultasTeste, CEPPorCodigoEPorEndereco)
{
    servico.Responde("/ws/01001000/json/",
                     Json(R"({"cep":"01001-000","logradouro":"Praça da Sé","bairro":"Sé","localidade":"São Paulo",
"uf":"SP"})"));
    TDadosEmpresa d;
    // The CEP reply has no number, so this value must survive, whereas the CNPJ lookup clears the
    // old record.
    d.Numero = QStringLiteral("99");
    dox->ConsultaCEP(QStringLiteral("01001-000"), d);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(d.Logradouro, QStringLiteral("PRAÇA DA SÉ"));
    EXPECT_EQ(d.Bairro, QStringLiteral("SÉ"));
    EXPECT_EQ(d.Municipio, QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(d.UF, QStringLiteral("SP"));
    EXPECT_EQ(d.Numero, QStringLiteral("99")); // o resto não muda

    // Por endereço: o bairro escolhe entre os achados; o CEP vem junto.
    servico.Responde(
        "/ws/SP/S%C3%A3o%20Paulo/Rua%20Augusta/json/",
        Json(R"([{"cep":"01305-000","logradouro":"Rua Augusta","bairro":"Consolação","localidade":"São Paulo","uf":"SP"},
{"cep":"01412-000","logradouro":"Rua Augusta","bairro":"Cerqueira César","localidade":"São Paulo","uf":"SP"}])"));
    // The district is given without its accent and must still select the second record, whose CEP
    // 01412-000 becomes 1412000. The city travels in the path as percent-encoded UTF-8.
    dox->ConsultaCEP(QStringLiteral("São Paulo"), QStringLiteral("Rua Augusta"), QStringLiteral("SP"),
                     QStringLiteral("Cerqueira Cesar"), d);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(d.CEP, 1412000);
    EXPECT_EQ(d.Bairro, QStringLiteral("CERQUEIRA CÉSAR"));
}

TEST_F(ConsultasTeste, CEPNaoAchadoOuIncompleto)
{
    // The reply has status 200, so "not found" can be told just from the body.
    servico.Responde("/ws/99999999/json/", Json(R"({"erro": true})"));
    TDadosEmpresa d;
    d.Logradouro = QStringLiteral("X");
    d.Razao = QStringLiteral("FICA");
    dox->ConsultaCEP(QStringLiteral("99999-999"), d);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Dados não localizados!")});
    EXPECT_TRUE(d.Logradouro.isEmpty());
    EXPECT_EQ(d.Razao, QStringLiteral("FICA"));

    dialogos.Limpa();
    // Text without digits is treated as an empty CEP. Unlike the not-found case, this clears the
    // whole record, Razao included, and sends no request, so the count stays at 1.
    dox->ConsultaCEP(QStringLiteral("sem-cep"), d);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O CEP não pode ser vazio!")});
    EXPECT_TRUE(d.Razao.isEmpty());
    EXPECT_EQ(servico.QuantidadeRequisicoes(), 1);

    struct Caso {
        QString mun, lgr, uf, aviso;
    };
    // Each row leaves one required field blank, and a single space counts as blank.
    const Caso faltas[] = {
        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral(" "), QStringLiteral("A UF precisa ser selecionada!")},
        {QStringLiteral(""), QStringLiteral("Y"), QStringLiteral("SP"), QStringLiteral("O MUNICIPIO precisa ser selecionado!")},
        {QStringLiteral("X"), QStringLiteral(" "), QStringLiteral("SP"), QStringLiteral("O LOGRADOURO precsia ser preenchido!")},
    };
    for (const Caso& c : faltas) {
        dialogos.Limpa();
        dox->ConsultaCEP(c.mun, c.lgr, c.uf, QString(), d);
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
    }
}

TEST_F(TestePonte, ConferenciasEChave)
{
    // For 529982247, weights 10 to 2 sum to 295, remainder 9 by 11, giving digit 2; weights 11 to
    // 2 then sum to 347, remainder 6, giving 5.
    EXPECT_TRUE(dox->ValidaCNPJCPF(QStringLiteral("529.982.247-25"), false));
    EXPECT_TRUE(dox->ValidaCNPJCPF(QStringLiteral("12.345.678/0001-95"), false));
    EXPECT_FALSE(dox->ValidaCNPJCPF(QStringLiteral("12.345.678/0001-96"), false));
    EXPECT_FALSE(dox->ValidaCNPJCPF(QStringLiteral("5299822472"), false));
    // The second argument decides whether a blank document is accepted.
    EXPECT_TRUE(dox->ValidaCNPJCPF(QStringLiteral(" "), true));
    EXPECT_FALSE(dox->ValidaCNPJCPF(QString(), false));

    // Alternating weights 1 and 3 over the first twelve digits sum to 135, and 5 completes 140;
    // the next line ends in 0 and fails.
    EXPECT_TRUE(dox->ValidaGTIN(QStringLiteral("7891234567895"), false));
    EXPECT_FALSE(dox->ValidaGTIN(QStringLiteral("7891234567890"), false));
    EXPECT_TRUE(dox->ValidaGTIN(QStringLiteral("SEM GTIN"), true));
    EXPECT_FALSE(dox->ValidaGTIN(QString(), false));
    EXPECT_TRUE(dox->ValidaIE(QStringLiteral(" sp "), QStringLiteral("110.042.490.114")));
    EXPECT_FALSE(dox->ValidaIE(QStringLiteral("SP"), QStringLiteral("110.042.490.115")));

    const QString chave = QStringLiteral("35240112345678000195650010000000071000000072");
    // Separate digit groups yield nothing, but a lone group is returned whatever its length.
    // Checking the 44 digits is left to ValidaChave.
    const std::pair<QString, QString> extrai[] = {
        {QStringLiteral("NFe") + chave, chave},
        {QStringLiteral("Chave: ") + chave, chave},
        {QStringLiteral("nota 1 de 2"), QString()},
        {QStringLiteral("abc12"), QStringLiteral("12")},
    };
    for (const auto& [texto, esperado] : extrai) EXPECT_EQ(dox->ExtraiChave(texto), esperado) << texto.toStdString();
    EXPECT_TRUE(dox->ValidaChave(QString(), true));
    EXPECT_FALSE(dox->ValidaChave(QStringLiteral("  "), false));
    // The flag excuses just a blank key; one with 43 digits is still refused.
    EXPECT_FALSE(dox->ValidaChave(chave.left(43), true));

    const TListaCombo regimes = dox->CarregaComboRegime();
    // A fatal check, because the lines below index the list. Positions start at 0 and codes at 1,
    // so item 3 carries code 4.
    ASSERT_EQ(regimes.Itens.size(), 4);
    EXPECT_EQ(regimes.Itens[1].Texto, QStringLiteral("2 - Simples Nacional - Excesso de sublime de receita bruta"));
    EXPECT_EQ(regimes.Itens[3].Objeto, 4);
}

}  // namespace consultas_ponte_test
