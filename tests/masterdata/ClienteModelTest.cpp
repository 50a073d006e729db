// Clientes: objeto de dados e modelo sobre o banco real.
#include "masterdata/consultas.cliente_fornecedor.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.fornecedor.h"
#include "tests/masterdata/ClienteFornecedorTeste.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace cliente_model_test {

namespace {

// Shared helpers for the tests of the client data object and its model, run against the database.
// Cliente() builds an unsaved object, Insere() stores it with operation 1 and hands back its new
// ID, and Busca() reads names back through the list query. Each step asks for a new
// NovoClienteModel(), so no filter or operation chosen for one call leaks into the next. The
// database starts with one client, ID 1 "CONSUMIDOR SEM CADASTRO", which is why the totals
// expected below are one higher than the number of rows a test inserts.
class ClienteModel : public TesteCadastroPessoas {
protected:
    // Returns an object that is not saved yet. The setters normalize what they get, so a test that
    // passes "cliente um" must expect "CLIENTE UM" when it reads the name back.
    std::shared_ptr<ICliente> Cliente(const QString& razao, const QString& cnpj = {}, const QString& cpf = {},
                                      const QString& ie = {})
    {
        auto c = NovoCliente();
        c->SetRAZAO(razao);
        c->SetCNPJ(cnpj);
        c->SetCPF(cpf);
        c->SetIE(ie);
        c->SetUF(QStringLiteral("PR"));
        return c;
    }
    // salvar() delivers the new ID through its reference argument. A refused save is reported by
    // EXPECT_TRUE but does not stop the test, so callers that depend on the ID check it
    // themselves.
    int Insere(std::shared_ptr<ICliente> c)
    {
        int id = 0;
        EXPECT_TRUE(NovoClienteModel()->DefinirCliente(c).DefinirOperacao(1).salvar(id));
        return id;
    }
    // RAZAO de cada linha listada pela busca (clientes ativos).
    QStringList Busca(const QString& texto, bool ativos = true)
    {
        // The client given to the model acts as the filter here: its ATIVO decides whether active
        // or inactive rows are listed.
        auto filtro = NovoCliente();
        filtro->SetATIVO(ativos);
        QStandardItemModel dados;
        // The column list sets the order in the result, so RAZAO is column 1 in the loop below.
        NovoClienteModel()->DefinirCliente(filtro).DefinirBusca(texto).get(dados, {"ID", "RAZAO"});
        QStringList r;
        for (int i = 0; i < dados.rowCount(); ++i) r << dados.index(i, 1).data().toString();
        return r;
    }
};

TEST_F(ClienteModel, SettersNormalizam)
{
    auto c = NovoCliente();
    c->SetCPF("529.982.247-25");
    EXPECT_EQ(c->GetCPF(), CPFValido);
    c->SetCPF("sem digitos");
    EXPECT_EQ(c->GetCPF(), "");
    // Letters are kept because the CNPJ may be alphanumeric. Without punctuation the input has 15
    // characters, 12ABC3450001XY9, and the cut at 14 drops the final 9.
    c->SetCNPJ("12.abc.345/0001-xy9");
    EXPECT_EQ(c->GetCNPJ(), "12ABC3450001XY");
    c->SetIE(QString(25, '7'));
    EXPECT_EQ(c->GetIE(), QString(20, '7'));
    c->SetEMAIL("  Fulano.Silva@Exemplo.COM  ");
    EXPECT_EQ(c->GetEMAIL(), "fulano.silva@exemplo.com");
    // Outer spaces go, inner runs shrink to one and accented letters are raised too. That leaves
    // 14 characters up to the x's plus 70 x's, 84 in all, cut to 60.
    c->SetRAZAO("  joão   da silva " + QString(70, 'x'));
    EXPECT_EQ(c->GetRAZAO().size(), 60);
    EXPECT_TRUE(c->GetRAZAO().startsWith(QStringLiteral("JOÃO DA SILVA X")));
    c->SetUF("pr ");
    EXPECT_EQ(c->GetUF(), "PR");
    // Digits are taken from the whole text, extension included: 10 from the number and 5 from
    // "12345" make 15, and the limit of 14 drops the last 5.
    c->SetTEL1("(41) 3333-4444 ramal 12345");
    EXPECT_EQ(c->GetTEL1(), "41333344441234");
    c->SetOBS("linha 1|linha 2");
    EXPECT_EQ(c->GetOBS(), "linha 1|linha 2");

    // Limite: a partir de 10 bilhões o valor é ignorado.
    c->SetLIMITE(Currency::DeBruto(99999999999900)); // 9.999.999.999,99
    // DeBruto takes the amount in ten-thousandths: 99999999999900 / 10000 = 9,999,999,999.99, the
    // highest value with cents that is still accepted.
    EXPECT_EQ(c->GetLIMITE(), Currency::DeBruto(99999999999900));
    // A refused amount leaves the earlier one in place; it is neither zeroed nor lowered to the
    // maximum.
    c->SetLIMITE(Currency(10000000000LL));
    EXPECT_EQ(c->GetLIMITE(), Currency::DeBruto(99999999999900));
    c->SetLIMITE(Currency(150));
    EXPECT_EQ(c->GetLIMITE(), Currency(150));

    // Defaults the other tests lean on: ID 0 means not saved or not found, and an invalid QDate
    // means no birth date.
    auto novo = NovoCliente();
    EXPECT_TRUE(novo->GetATIVO());
    EXPECT_EQ(novo->GetID(), 0);
    EXPECT_FALSE(novo->GetNASCIMENTO().isValid());
}

TEST_F(ClienteModel, DocumentoENome)
{
    struct Caso {
        QString razao, fantasia, cnpj, cpf, documento, nomeDocumento;
    };
    // A valid CNPJ comes first, then the CPF. In "MISTO" the CNPJ ends in 82 where the check
    // digits call for 81, so the CPF is used. The trade name stands in for an empty RAZAO, and
    // "123", which is not a valid document, is shown without a label or punctuation.
    const QList<Caso> casos{
        {"EMPRESA", "", CNPJValido, "", CNPJValido, "EMPRESA - CNPJ: 11.222.333/0001-81"},
        {"PESSOA", "", "", CPFValido, CPFValido, "PESSOA - CPF: 529.982.247-25"},
        // CNPJ inválido: vale o CPF.
        {"MISTO", "", "11222333000182", CPFValido, CPFValido, "MISTO - CPF: 529.982.247-25"},
        {"", "SO FANTASIA", "", "", "", "SO FANTASIA"},
        {"CURTO", "", "", "123", "123", "CURTO - 123"},
    };
    for (const Caso& k : casos) {
        auto c = NovoCliente();
        c->SetRAZAO(k.razao);
        c->SetFANTASIA(k.fantasia);
        c->SetCNPJ(k.cnpj);
        c->SetCPF(k.cpf);
        EXPECT_EQ(c->GetDOCUMENTO(), k.documento) << k.razao.toStdString();
        EXPECT_EQ(c->GetNOME_DOCUMENTO(), k.nomeDocumento) << k.razao.toStdString();
    }
}

TEST_F(ClienteModel, InsereEAcha)
{
    auto c = Cliente("cliente um", CNPJValido, "", "9012345678");
    c->SetFANTASIA("fantasia um");
    c->SetINDIEDEST(1);
    c->SetLOGRADOURO("rua a");
    c->SetNUMERO("10");
    c->SetBAIRRO("centro");
    c->SetCOMPLEMENTO("sala 2");
    c->SetCOD_MUNIC(4106902);
    c->SetMUNICIPIO("Curitiba");
    c->SetCEP(80010000);
    c->SetTEL1("41 3333-4444");
    c->SetEMAIL("A@B.COM");
    c->SetNASCIMENTO(QDate(1980, 5, 17));
    c->SetOBS("obs");
    c->SetLIMITE(Currency::DeBruto(12345678));
    c->SetESTADO_CIVIL("Casado(a)");
    c->SetATIVO(false); // insere sempre ativo
    const int id = Insere(c);
    // ID 1 belongs to the counter client, so a new row must get a higher one. ASSERT stops here
    // because everything below reads by this ID.
    ASSERT_GT(id, 1);

    // find() fills a separate object from the database, so the checks below cover the stored
    // values and not what is still held in c.
    auto lido = NovoClienteModel()->find(id);
    EXPECT_EQ(lido->GetID(), id);
    EXPECT_EQ(lido->GetRAZAO(), "CLIENTE UM");
    EXPECT_EQ(lido->GetFANTASIA(), "FANTASIA UM");
    EXPECT_EQ(lido->GetCNPJ(), CNPJValido);
    EXPECT_EQ(lido->GetCPF(), "");
    EXPECT_EQ(lido->GetIE(), "9012345678");
    EXPECT_EQ(lido->GetINDIEDEST(), 1);
    EXPECT_EQ(lido->GetCOD_MUNIC(), 4106902);
    EXPECT_EQ(lido->GetMUNICIPIO(), "CURITIBA");
    EXPECT_EQ(lido->GetCEP(), 80010000);
    EXPECT_EQ(lido->GetTEL1(), "4133334444");
    EXPECT_EQ(lido->GetEMAIL(), "a@b.com");
    EXPECT_EQ(lido->GetNASCIMENTO(), QDate(1980, 5, 17));
    EXPECT_EQ(lido->GetLIMITE(), Currency::DeBruto(12345678));
    EXPECT_EQ(lido->GetESTADO_CIVIL(), "CASADO(A)");
    EXPECT_TRUE(lido->GetATIVO());
    // The test sets no registration date; the insert fills it in with the current day.
    EXPECT_EQ(lido->GetDATA_CADASTRO(), QDate::currentDate());
    // A new row starts at version 1. Each accepted update raises it, which is what the conflict
    // check compares.
    EXPECT_EQ(lido->GetVERSAO(), 1);
    // Documento vazio fica NULL.
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT CPF FROM CLIENTES WHERE ID = %1").arg(id)));

    // Sem data de nascimento: NULL, não a data do cadastro.
    const int id2 = Insere(Cliente("sem nascimento"));
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT NASCIMENTO FROM CLIENTES WHERE ID = %1").arg(id2)));
    // Asked in SQL because the getter returns an empty string and would not tell NULL from ''. The
    // difference matters: clients without documents must not collide in the unique key.
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT CNPJ FROM CLIENTES WHERE ID = %1").arg(id2)));
    EXPECT_FALSE(NovoClienteModel()->find(id2)->GetNASCIMENTO().isValid());

    // When nothing matches, find() still returns an object, with ID 0. Callers test GetID() and
    // not the pointer.
    EXPECT_EQ(NovoClienteModel()->find(0)->GetID(), 0);
    EXPECT_EQ(NovoClienteModel()->find(9999)->GetID(), 0);
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 3);
}

TEST_F(ClienteModel, RegrasDeBusca)
{
    Insere(Cliente("alfa comercio", "", CPFValido));
    Insere(Cliente("beta ltda", CNPJValido));
    auto gama = Cliente("gama");
    // Only the second phone is filled in, so the "3224" case proves that the search also looks at
    // TEL2: 41 3322 4455 contains 3224.
    gama->SetTEL2("4133224455");
    Insere(gama);
    Insere(Cliente("delta 112223330001813"));

    struct Caso {
        QString busca;
        QStringList esperado;
    };
    // Each row matches by a different rule. The name "delta" carries the CNPJ of "beta" plus a
    // final 3: with 12 digits both are found, while 15 digits cannot fit in a CNPJ and leave just
    // the name. The lists are compared in order, so BETA must come before DELTA.
    const QList<Caso> casos{
        {"ALFA", {"ALFA COMERCIO"}},
        {"comércio", {"ALFA COMERCIO"}}, // sem diferença de acento e caixa
        {"982247", {"ALFA COMERCIO"}},    // CPF
        {"3224", {"GAMA"}},               // telefone
        {"112223330001", {"BETA LTDA", "DELTA 112223330001813"}}, // 12 dígitos: CNPJ e nomes
        {"112223330001813", {"DELTA 112223330001813"}},           // 15 dígitos: só nomes
        {"zzz", {}},
    };
    for (const Caso& k : casos) EXPECT_EQ(Busca(k.busca), k.esperado) << k.busca.toStdString();
    // Busca vazia lista todos os ativos, inclusive o de balcão.
    EXPECT_EQ(Busca("").size(), 5);
    // The five rows are the four inserted above and the counter client.
    EXPECT_TRUE(Busca("").contains("CONSUMIDOR SEM CADASTRO"));
}

TEST_F(ClienteModel, ListaDocumentoComoColuna)
{
    // This client has both documents, so the DOCUMENTO column must choose; it shows the CNPJ, and
    // the CPF appears for the client that has no CNPJ.
    Insere(Cliente("com cnpj", CNPJValido, CPFValido));
    Insere(Cliente("com cpf", "", CPFValido2));
    QStandardItemModel dados;
    NovoClienteModel()->DefinirBusca("com").get(dados, {"RAZAO", "DOCUMENTO"});
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.headerData(1, Qt::Horizontal).toString(), "DOCUMENTO");
    EXPECT_EQ(dados.index(0, 1).data().toString(), CNPJValido);
    EXPECT_EQ(dados.index(1, 1).data().toString(), CPFValido2);
    // Coluna que não é um nome simples não entra no SQL.
    EXPECT_THROW(NovoClienteModel()->get(dados, {"ID; DROP TABLE CLIENTES"}), EQuor);
}

TEST_F(ClienteModel, AlteraComConferenciaDeVersao)
{
    const int id = Insere(Cliente("original"));
    auto aqui = NovoClienteModel()->find(id);
    // Two copies of the same row, both at version 1, play two terminals that opened the client at
    // the same time.
    auto la = NovoClienteModel()->find(id);

    la->SetRAZAO("mudado la");
    // This save takes the row to version 2. The other copy still holds 1, so its update no longer
    // matches.
    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(la).DefinirOperacao(2).salvar());
    aqui->SetRAZAO("mudado aqui");
    int idSalvo = 0;
    // A version conflict is a warning and a false return, unlike the repeated document further
    // down, which throws EQuor.
    EXPECT_FALSE(NovoClienteModel()->DefinirCliente(aqui).DefinirOperacao(2).salvar(idSalvo));
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgAlterado});
    // The part after the first colon holds a source line number that moves with any edit, so only
    // the part before it is compared.
    EXPECT_EQ(dialogos.Ultimo().Titulo.section(':', 0, 0), "TClienteModel - salvar");
    EXPECT_EQ(Texto(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = %1").arg(id)), "MUDADO LA");
    // Still 2: the refused save changed neither the name nor the version.
    EXPECT_EQ(Texto(QStringLiteral("SELECT VERSAO FROM CLIENTES WHERE ID = %1").arg(id)), "2");

    // Recarregado, salva; ATIVO e DATA_CADASTRO não mudam numa alteração.
    auto recarregado = NovoClienteModel()->find(id);
    recarregado->SetRAZAO("mudado aqui");
    // An update ignores ATIVO. Turning a client off or on goes through operations 3 and 4.
    recarregado->SetATIVO(false);
    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(recarregado).DefinirOperacao(2).salvar());
    EXPECT_EQ(Texto(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = %1").arg(id)), "MUDADO AQUI");
    EXPECT_EQ(Texto(QStringLiteral("SELECT ATIVO FROM CLIENTES WHERE ID = %1").arg(id)).toLower(), "true");
}

TEST_F(ClienteModel, ConferenciasAntesDeSalvar)
{
    struct Caso {
        std::shared_ptr<ICliente> cliente;
        int operacao;
        QString mensagem;
    };
    // Each object lacks one thing for its cases: semRazao has no name, semId has a name but ID 0,
    // and balcao has an ID but no name. With operation 2 semRazao lacks the ID too, which fixes
    // the order: the name is checked before the ID.
    auto semRazao = NovoCliente();
    auto semId = NovoCliente();
    semId->SetRAZAO("x");
    auto balcao = NovoCliente();
    balcao->SetID(1);
    const QList<Caso> casos{
        {nullptr, 1, "O cliente não foi informado para salvar!"},
        {nullptr, 3, "O cliente não foi informado para salvar!"},
        {semRazao, 1, "O campo Razão é obrigatório"},
        {semRazao, 2, "O campo Razão é obrigatório"},
        {semId, 2, "O ID do cliente não foi informado"},
        {semId, 3, "O ID do cliente não foi informado"},
        {semId, 4, "O ID do cliente não foi informado"},
        // O cliente de balcão não sai da lista dos ativos.
        {balcao, 3, "O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser desativado!"},
    };
    for (const Caso& k : casos) {
        // The warnings pile up between calls. Clearing them lets the comparison below prove that
        // each refusal gives exactly one message.
        dialogos.Limpa();
        EXPECT_FALSE(NovoClienteModel()->DefinirCliente(k.cliente).DefinirOperacao(k.operacao).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{k.mensagem}) << k.operacao;
    }
    EXPECT_EQ(NovoClienteModel()->find(1)->GetRAZAO(), "CONSUMIDOR SEM CADASTRO");
    // Total 1 is the counter client alone, so none of the refused operations wrote a row.
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 1);
}

TEST_F(ClienteModel, DesativaEReativa)
{
    const int id = Insere(Cliente("temporario"));
    // Operations 3 and 4 need just the ID; the object has no name and was not loaded from the
    // database first.
    auto c = NovoCliente();
    c->SetID(id);
    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(c).DefinirOperacao(3).salvar());
    EXPECT_EQ(NovoClienteModel()->find(id)->GetID(), 0); // find só acha ativos
    EXPECT_FALSE(Busca("temporario").contains("TEMPORARIO"));
    EXPECT_EQ(Busca("temporario", false), QStringList{"TEMPORARIO"});

    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(c).DefinirOperacao(4).salvar());
    EXPECT_EQ(NovoClienteModel()->find(id)->GetID(), id);
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

TEST_F(ClienteModel, DocumentosRepetidos)
{
    // Sem documento nenhum: não colidem.
    Insere(Cliente("sem doc 1"));
    Insere(Cliente("sem doc 2"));
    const int id = Insere(Cliente("com cnpj", CNPJValido));

    auto outro = Cliente("outro com cnpj", CNPJValido);
    // ExisteDoc() asks without saving. With operation 1 any client holding the document counts as
    // a repeat; with operation 2 the client's own ID is left out.
    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(outro).DefinirOperacao(1).ExisteDoc());
    EXPECT_TRUE(NovoClienteModel()->DefinirCliente(outro).DefinirOperacao(1).ExisteValor("CNPJ", CNPJValido));
    // Alterando o próprio registro não é repetido.
    auto proprio = Cliente("com cnpj", CNPJValido);
    proprio->SetID(id);
    EXPECT_FALSE(NovoClienteModel()->DefinirCliente(proprio).DefinirOperacao(2).ExisteDoc());
    // With no client there is nothing to compare, and the answer is false without an error.
    EXPECT_FALSE(NovoClienteModel()->DefinirCliente(nullptr).DefinirOperacao(1).ExisteDoc());

    try {
        // salvar() does not turn the repeat into a warning by itself: the database refuses the row
        // and EQuor reaches the caller. FAIL() ends the test if the exception does not come.
        NovoClienteModel()->DefinirCliente(outro).DefinirOperacao(1).salvar();
        FAIL() << "a chave única deveria recusar";
    } catch (const EQuor& e) {
        // The message lines are separated by character 13: the place in the code, the text for the
        // user and the database error.
        const QStringList linhas = e.Mensagem().split(QChar(13));
        ASSERT_GE(linhas.size(), 3);
        EXPECT_TRUE(linhas[0].startsWith("TClienteModel - salvar: Linha: "));
        EXPECT_EQ(linhas[1], MsgUnico);
        EXPECT_TRUE(linhas[2].startsWith("Erro: "));
    }
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 4);
}

TEST_F(ClienteModel, Aniversariantes)
{
    const QDate hoje = QDate::currentDate();
    auto a = Cliente("aniversario b");
    // Days 1 and 2 exist in every month, so these dates are valid whenever the test runs.
    a->SetNASCIMENTO(QDate(1990, hoje.month(), 1));
    Insere(a);
    auto b = Cliente("aniversario a");
    b->SetNASCIMENTO(QDate(1985, hoje.month(), 2));
    Insere(b);
    auto c = Cliente("outro mes");
    // Next month with wrap-around: June gives 6 % 12 + 1 = 7, and December gives 12 % 12 + 1 = 1.
    c->SetNASCIMENTO(QDate(1985, hoje.month() % 12 + 1, 2));
    Insere(c);
    Insere(Cliente("sem data"));

    QStandardItemModel dados;
    NovoClienteModel()->DefinirAniversariantes(true).get(dados, {"RAZAO"});
    // Only the month counts, whatever the year; the client without a date is left out. The order
    // uses the full date, so 2/1985 comes before 1/1990 although its day is later.
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.index(0, 0).data().toString(), "ANIVERSARIO A"); // ordem da data de nascimento
    EXPECT_EQ(dados.index(1, 0).data().toString(), "ANIVERSARIO B");
}

TEST_F(ClienteModel, ClonaFornecedor)
{
    auto f = NovoFornecedor();
    f->SetRAZAO("fornecedor x");
    f->SetFANTASIA("fx");
    f->SetCNPJ(CNPJValido);
    f->SetIE("1234567890");
    f->SetINDIEDEST(1);
    f->SetUF("SC");
    f->SetEMAIL("f@x.com");
    int idFornecedor = 0;
    ASSERT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f).DefinirOperacao(1).salvar(idFornecedor));

    // Takes the supplier's ID and returns the ID of the client created from it.
    const int idCliente = NovoClienteModel()->ClonaFornecedor(idFornecedor);
    ASSERT_GT(idCliente, 1);
    auto c = NovoClienteModel()->find(idCliente);
    EXPECT_EQ(c->GetRAZAO(), "FORNECEDOR X");
    EXPECT_EQ(c->GetCNPJ(), CNPJValido);
    EXPECT_EQ(c->GetIE(), "1234567890");
    EXPECT_EQ(c->GetINDIEDEST(), 1);
    EXPECT_EQ(c->GetUF(), "SC");
    EXPECT_EQ(c->GetLIMITE(), Currency());
    // Sem data de nascimento inventada.
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT NASCIMENTO FROM CLIENTES WHERE ID = %1").arg(idCliente)));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    // De novo: o cliente que já tem o CNPJ responde pelo fornecedor.
    EXPECT_EQ(NovoClienteModel()->ClonaFornecedor(idFornecedor), idCliente);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Já existe um Cliente com esse CNPJ cadastrado!"});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith("TClienteModel - ClonaFornecedor: Linha: "));
    // The counter client and one clone: the second call warned and returned the existing ID
    // without inserting.
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 2);
}

} // namespace

namespace {

// Sem serviço de consulta registrado: as consultas conferem os argumentos e
// dizem que não acharam, sem apagar o que a tela já tem além dos campos da consulta.
TEST_F(ClienteModel, ConsultasSemServico)
{
    // ConsultasCadastro() can still be called with no service registered, so the screens need no
    // null test.
    DefineConsultasCadastro(nullptr);
    TDadosEmpresa d;
    d.Razao = "MANTIDA";
    ConsultasCadastro().ConsultaCEP("", d);
    ConsultasCadastro().ConsultaCEP("80010-000", d);
    // The arguments are city, street, result, district and state. Each call leaves out one
    // required item, or none in the last, and must give exactly one warning, in the order listed
    // below.
    ConsultasCadastro().ConsultaCEP("CURITIBA", "RUA X", d, "CENTRO", "");
    ConsultasCadastro().ConsultaCEP("", "RUA X", d, "CENTRO", "PR");
    ConsultasCadastro().ConsultaCEP("CURITIBA", "", d, "CENTRO", "PR");
    ConsultasCadastro().ConsultaCEP("CURITIBA", "RUA X", d, "CENTRO", "PR");
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{"O CEP não pode ser vazio!", "Dados não localizados!", "A UF precisa ser selecionada!",
                           "O MUNICIPIO precisa ser selecionado!", "O LOGRADOURO precsia ser preenchido!",
                           "Dados não localizados!"}));
    // The typed CEP is not copied into the result when the lookup finds nothing.
    EXPECT_EQ(d.CEP, 0);

    dialogos.Limpa();
    ConsultasCadastro().ConsultaCNPJ(CNPJValido, d);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Avisos()[0], QStringLiteral("Não foi possível o carregamento de dados automático!") +
                                        QChar(13) + QStringLiteral("Você será redirecionado para o site da receita!"));
    EXPECT_EQ(dialogos.Dialogos().size(), 2); // o aviso e o site da Receita
}

} // namespace

}  // namespace cliente_model_test
