// Importação de arquivos XML de MDF-e: o manifesto da própria empresa volta
// com o cabeçalho e as linhas filhas que passam na crítica; o de terceiro,
// o sem protocolo ou com outra situação é recusado sem gravar nada; o
// arquivo do cancelamento ao lado faz o manifesto entrar cancelado.
#include "issuing/mdfe/model.mdf_evento.h"
#include "issuing/mdfe/model.mdf_import.h"
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/issuing_mdfe/MDFXmlTeste.h"

#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/MutacaoXml.h"

#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>

namespace mdf_importa_xml_test {

using namespace mdfe_xml_teste;

class MDFImportaXML : public TesteMDF {
protected:
    void SetUp() override
    {
        TesteMDF::SetUp();
        pasta.PoeSchemasDoPrograma();
        Config->SetCNPJ(CNPJEmitente);
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
        QDir().mkpath(Pasta());
    }
    QString Pasta() const { return pasta.Caminho() + QStringLiteral("/xmls"); }
    QString GravaXml(const QString& nome, const QString& xml) { return Grava(Pasta() + QLatin1Char('/') + nome, xml); }
    int Linhas(const QString& tabela, const QString& condicao)
    {
        return Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, condicao));
    }
};

TEST_F(MDFImportaXML, ManifestoProprioEntraComOsFilhosContados)
{
    // com o protocolo assinado pela autorizadora: entra autorizado
    const QString xml = ComRespostasAssinadas(XmlDoExemplo({}));
    const QString chave = ChaveDoXml(xml);
    ASSERT_EQ(chave.size(), 44);
    TRetornoImportMDF r;
    ASSERT_TRUE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("a.xml"), xml), r)) << qPrintable(r.Mensagem);

    EXPECT_TRUE(r.Sucesso);
    EXPECT_FALSE(r.Terceiro);
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.CStat, 100);
    EXPECT_EQ(r.Chave, chave);
    EXPECT_EQ(r.Mensagem,
              QStringLiteral("MDF-e recuperado: série 1, nº 123 — 1 carregamento(s), 1 UF(s) de percurso, 1 condutor(es), "
                             "1 reboque(s), 1 descarga(s) com 1 chave(s) e 1 seguro(s) com 1 averbação(ões). 3 linha(s) "
                             "de grupo não passaram na crítica do leiaute e ficaram de fora."));

    const int id = r.ID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(SituacaoDe(id), 2);
    EXPECT_EQ(TextoDe(id, QStringLiteral("CHAVE")), chave);
    EXPECT_EQ(TextoDe(id, QStringLiteral("NPROT")), QStringLiteral("935260000000001"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("VEIC_PLACA")), QStringLiteral("ABC1D23"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("RNTRC")), QStringLiteral("12345678"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("VCARGA")).toDouble(), 1500.0);
    const QString doManifesto = QStringLiteral("ID_MDFE = %1").arg(id);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_CARREGA"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_PERCURSO"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_CONDUTOR"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_REBOQUE"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_DESCARGA"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_SEGURO"), doManifesto), 1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_DESC_DOC"),
                     QStringLiteral("ID_DESCARGA IN (SELECT ID FROM MDFE_DESCARGA WHERE %1) AND MODELO = 57").arg(doManifesto)),
              1);
    EXPECT_EQ(Linhas(QStringLiteral("MDFE_SEGURO_AVERB"),
                     QStringLiteral("ID_MDFE_SEGURO IN (SELECT ID FROM MDFE_SEGURO WHERE %1)").arg(doManifesto)),
              1);

    // O mesmo arquivo outra vez: recusado pela chave, nada novo gravado.
    TRetornoImportMDF de_novo;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(Pasta() + QStringLiteral("/a.xml"), de_novo));
    EXPECT_EQ(de_novo.Mensagem, QStringLiteral("Esta chave já está cadastrada (MDF-e interno nº %1). Exclua o MDF-e "
                                               "existente antes de importar de novo.")
                                    .arg(id));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 1);
}

TEST_F(MDFImportaXML, RecusasNaoGravamNada)
{
    struct Caso {
        const char* nome;
        TProtocolo protocolo;
        QString cnpjEmpresa;
        bool terceiro;
        QString mensagem;
    };
    const Caso casos[] = {
        {"terceiro", {}, QStringLiteral("11222333000181"), true,
         QStringLiteral("Este MDF-e foi emitido por outra empresa (TRANSPORTES TESTE LTDA) e não entra por aqui. O "
                        "manifesto é sempre do transportador que o emitiu — o de terceiro não tem onde ser cadastrado "
                        "neste sistema.")},
        {"evento registrado", {135, QStringLiteral("Evento registrado e vinculado a MDF-e"), QStringLiteral("935260000000002")},
         CNPJEmitente, false,
         QStringLiteral("Situação 135 na SEFAZ: Evento registrado e vinculado a MDF-e. Só entra MDF-e autorizado ou "
                        "cancelado.")},
        {"sem protocolo", {0, QString(), QString()}, CNPJEmitente, false,
         QStringLiteral("XML sem protocolo de autorização (não foi transmitido ou é um rascunho).")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Config->SetCNPJ(c.cnpjEmpresa);
        TRetornoImportMDF r;
        EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("r.xml"), XmlDoExemplo(c.protocolo)), r));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Terceiro, c.terceiro);
        EXPECT_EQ(r.Mensagem, c.mensagem);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    }

    // Arquivo que falta e arquivo de outro tipo.
    TRetornoImportMDF r;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(Pasta() + QStringLiteral("/nao-existe.xml"), r));
    EXPECT_EQ(r.Mensagem, QStringLiteral("Arquivo não encontrado."));
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(
        GravaXml(QStringLiteral("evento.xml"), QStringLiteral("<procEventoMDFe versao=\"3.00\" "
                                                               "xmlns=\"http://www.portalfiscal.inf.br/mdfe\"/>")),
        r));
    // o evento não é a forma de um manifesto: a recusa diz o que chegou
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("O arquivo não foi importado: ")) &&
                r.Mensagem.contains(QStringLiteral("procEventoMDFe")))
        << qPrintable(r.Mensagem);
}

TEST_F(MDFImportaXML, ArquivoDoCancelamentoAoLadoFazEntrarCancelado)
{
    // as respostas da SEFAZ assinadas pela autorizadora, como ela as devolve
    const QString xml =
        ComRespostasAssinadas(AssinaDeVerdade(XmlDoExemplo({}), QStringLiteral("MDFe"), QStringLiteral("infMDFe")));
    ASSERT_FALSE(xml.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
    const QString chave = ChaveDoXml(xml);
    GravaXml(chave + QStringLiteral("-mdfe.xml"), xml);
    GravaXml(chave + QStringLiteral("-mdfe-cancelado.xml"),
             ComRespostasAssinadas(AssinaDeVerdade(XmlDoExemplo({101, QStringLiteral("Cancelamento de MDF-e homologado"),
                                                                 QStringLiteral("935260000000009")}),
                                                   QStringLiteral("MDFe"), QStringLiteral("infMDFe"))));

    TRetornoImportMDF r;
    ASSERT_TRUE(NovoMDFImportModel()->importaArquivo(Pasta() + QLatin1Char('/') + chave + QStringLiteral("-mdfe.xml"), r))
        << qPrintable(r.Mensagem);
    EXPECT_EQ(r.Situacao, 4);
    EXPECT_EQ(r.CStat, 101);
    EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral(" Está CANCELADO na SEFAZ. 3 linha(s) de grupo não passaram na "
                                                   "crítica do leiaute e ficaram de fora.")))
        << qPrintable(r.Mensagem);
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("averbação(ões). Está CANCELADO na SEFAZ.")));
    EXPECT_EQ(SituacaoDe(r.ID), 4);
    EXPECT_EQ(TextoDe(r.ID, QStringLiteral("CSTAT")), QStringLiteral("101"));
    // O protocolo é o da autorização, como na estação que cancelou; o do
    // cancelamento está no evento da lista.
    EXPECT_EQ(TextoDe(r.ID, QStringLiteral("NPROT")), QStringLiteral("935260000000001"));
    EXPECT_TRUE(TextoDe(r.ID, QStringLiteral("XML_CANCELADO")).contains(QStringLiteral("<cStat>101</cStat>")));
    QStandardItemModel eventos;
    NovoMDFEventoModel()->get(eventos, r.ID);
    ASSERT_EQ(eventos.rowCount(), 1);
    const auto coluna = [&eventos](const char* nome) {
        for (int c = 0; c < eventos.columnCount(); ++c)
            if (eventos.headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(nome) ||
                eventos.headerData(c, Qt::Horizontal).toString() == QLatin1String(nome))
                return eventos.data(eventos.index(0, c)).toString();
        return QStringLiteral("<sem coluna>");
    };
    EXPECT_EQ(coluna("TIPO"), QStringLiteral("1"));
    EXPECT_EQ(coluna("NPROT"), QStringLiteral("935260000000009"));
    EXPECT_EQ(coluna("CSTAT"), QStringLiteral("101"));
}

// O arquivo com o nome do cancelamento só faz o manifesto entrar cancelado
// quando é mesmo o cancelamento registrado dele; qualquer outro fica de lado
// com o nome do arquivo e o motivo, e o manifesto entra autorizado.
TEST_F(MDFImportaXML, ArquivoDoCancelamentoSoValeConferido)
{
    // as respostas da SEFAZ assinadas pela autorizadora, como ela as devolve (menos
    // as do evento assinado de novo por outro, que não provam nada)
    auto assinada = [](const QString& xml) { return ComRespostasAssinadas(xml); };
    const QString autorizado =
        assinada(AssinaDeVerdade(XmlDoExemplo({}), QStringLiteral("MDFe"), QStringLiteral("infMDFe")));
    ASSERT_FALSE(autorizado.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
    const QString chave = ChaveDoXml(autorizado);
    const TProtocolo cancelado{101, QStringLiteral("Cancelamento de MDF-e homologado"), QStringLiteral("935260000000009")};
    const QString outraChave = ChaveDoXml(XmlDoExemplo({}, [](mdfe::TMDFe& m) { m.ide.nMDF = 124; }));
    ASSERT_NE(outraChave, chave);
    auto evento = [&chave, assinada](int tpEvento, int cStat, const QString& xMotivo, const QString& deQuem = {}) {
        TEventoProcessadoTeste e;
        e.Chave = deQuem.isEmpty() ? chave : deQuem;
        e.tpEvento = tpEvento;
        e.cStat = cStat;
        e.xMotivo = xMotivo;
        return assinada(e.Xml());
    };
    const QString registrado = QStringLiteral("Evento registrado e vinculado a MDF-e");
    QString adulterado = evento(110111, 135, registrado);
    adulterado.replace(QStringLiteral("Erro na digitacao"), QStringLiteral("Erro na digitacao feita"));
    // O mesmo cancelamento assinado de novo por outro: com um certificado
    // feito por conta própria (até com o CNPJ do emitente no nome), e com o
    // certificado da ICP-Brasil de outra empresa.
    auto reassinado = [&chave, &registrado](const QString& pfx) {
        TEventoProcessadoTeste e;
        e.Chave = chave;
        e.xMotivo = registrado;
        e.PFX = pfx;
        return e.Xml();
    };
    const QString proprio =
        CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=OUTRA TRANSPORTADORA:12345678000195"));
    ASSERT_FALSE(proprio.isEmpty());

    const struct {
        const char* caso;
        QString arquivo;
        int situacao, cStat;
        QString motivo; // vazio: aceito
    } casos[] = {
        {"cancelamento gravado pelo sistema",
         assinada(AssinaDeVerdade(XmlDoExemplo(cancelado), QStringLiteral("MDFe"), QStringLiteral("infMDFe"))), 4, 101, {}},
        {"evento de cancelamento registrado", evento(110111, 135, registrado), 4, 135, {}},
        {"cópia da autorização com o nome do cancelamento", autorizado, 2, 100,
         QStringLiteral("o protocolo do arquivo não é de cancelamento (cStat 100 - Autorizado o uso do MDF-e)")},
        {"cancelamento de outro manifesto", evento(110111, 135, registrado, outraChave), 2, 100,
         QStringLiteral("o evento é de outro documento (chave %1)").arg(outraChave)},
        {"evento recusado pela SEFAZ", evento(110111, 573, QStringLiteral("Rejeicao: Duplicidade de evento")), 2, 100,
         QStringLiteral("a SEFAZ não registrou o evento (cStat 573 - Rejeicao: Duplicidade de evento)")},
        {"encerramento com o nome do cancelamento", evento(110112, 135, registrado), 2, 100,
         QStringLiteral("o evento 110112 não é de cancelamento (110111)")},
        {"assinatura adulterada", adulterado, 2, 100, QStringLiteral("a assinatura do evento não confere (")},
        {"re-assinado com um certificado feito por conta própria", reassinado(proprio), 2, 100,
         QStringLiteral("o evento não foi assinado pelo emitente (o certificado de quem assinou não é de uma AC da "
                        "ICP-Brasil (")},
        {"re-assinado por outra empresa da ICP-Brasil", reassinado(TCertificadosTeste::Instancia().PFXSoSAN), 2, 100,
         QStringLiteral("o evento não foi assinado pelo emitente (o certificado de quem assinou é de 11222333000181, "
                        "não do emitente (12345678000195); e a resposta da SEFAZ no arquivo não vem assinada)")},
        {"outra versão assinada do manifesto",
         assinada(AssinaDeVerdade(XmlDoExemplo(cancelado, [](mdfe::TMDFe& m) { m.infAdic.infCpl = QStringLiteral("OUTRA"); }),
                                  QStringLiteral("MDFe"), QStringLiteral("infMDFe"))),
         2, 100, QStringLiteral("é outra versão assinada deste MDF-e, não a autorizada")},
        {"arquivo estragado", autorizado.left(autorizado.size() / 2), 2, 100, QStringLiteral("não é um XML legível")},
    };
    const QString nome = chave + QStringLiteral("-mdfe-cancelado.xml");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_FALSE(c.arquivo.isEmpty());
        const QString arquivo = GravaXml(chave + QStringLiteral("-mdfe.xml"), autorizado);
        GravaXml(nome, c.arquivo);
        TRetornoImportMDF r;
        ASSERT_TRUE(NovoMDFImportModel()->importaArquivo(arquivo, r)) << qPrintable(r.Mensagem);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.CStat, c.cStat);
        EXPECT_EQ(SituacaoDe(r.ID), c.situacao);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE WHERE ID = %1 AND XML_CANCELADO IS NOT NULL").arg(r.ID)),
                  c.situacao == 4 ? 1 : 0);
        EXPECT_EQ(TextoDe(r.ID, QStringLiteral("NPROT")), QStringLiteral("935260000000001")) << "o da autorização";
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_EVENTOS WHERE ID_MDFE = %1 AND TIPO = 1 AND "
                                         "SEQUENCIA = 1 AND CSTAT = %2 AND XML IS NOT NULL")
                              .arg(r.ID)
                              .arg(c.cStat)),
                  c.situacao == 4 ? 1 : 0);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_EVENTOS WHERE ID_MDFE = %1").arg(r.ID)),
                  c.situacao == 4 ? 1 : 0);
        if (c.motivo.isEmpty()) {
            EXPECT_TRUE(r.Aviso.isEmpty()) << qPrintable(r.Aviso);
            EXPECT_TRUE(r.Mensagem.contains(QStringLiteral(" Está CANCELADO na SEFAZ."))) << qPrintable(r.Mensagem);
        } else {
            const QString aviso = QStringLiteral("O arquivo \"%1\" foi deixado de lado: %2").arg(nome, c.motivo);
            EXPECT_TRUE(r.Aviso.startsWith(aviso)) << qPrintable(r.Aviso);
            EXPECT_TRUE(r.Aviso.endsWith(QStringLiteral(". O MDF-e entrou como autorizado; confira a situação dele na "
                                                        "SEFAZ.")))
                << qPrintable(r.Aviso);
            EXPECT_TRUE(r.Mensagem.endsWith(QLatin1Char(' ') + r.Aviso)) << qPrintable(r.Mensagem);
        }
        banco.Executa(QStringLiteral("DELETE FROM MDFE WHERE ID = %1").arg(r.ID));
    }
}

// O manifesto só entra com a assinatura que foi à SEFAZ: alterado depois de
// assinado, ou sem assinatura, é recusado sem gravar nada.
TEST_F(MDFImportaXML, DocumentoAlteradoOuSemAssinaturaNaoEntra)
{
    const QString assinado = XmlDoExemplo({});
    ASSERT_TRUE(assinado.contains(QStringLiteral("ABC1D23")));
    const struct {
        const char* caso;
        QString xml;
    } casos[] = {
        {"placa trocada depois de assinado", QString(assinado).replace(QStringLiteral("ABC1D23"), QStringLiteral("ABC1D24"))},
        {"sem assinatura", SemAssinatura(assinado)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TRetornoImportMDF r;
        EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("alterado.xml"), c.xml), r));
        const QRegularExpression frase(QStringLiteral("^A assinatura do MDF-e não confere \\(.+\\): o arquivo não é o "
                                                     "documento assinado que foi à SEFAZ e não foi importado\\.$"));
        // sem a assinatura o arquivo já não segue o schema, que a exige: a
        // recusa vem da forma e diz o que falta
        if (std::string(c.caso) == "sem assinatura")
            EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("O arquivo não foi importado: o arquivo não segue o "
                                                             "schema oficial de <mdfeProc>")) &&
                        r.Mensagem.contains(QStringLiteral("Signature")))
                << qPrintable(r.Mensagem);
        else
            EXPECT_TRUE(frase.match(r.Mensagem).hasMatch()) << qPrintable(r.Mensagem);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    }
}

// O manifesto assinado de novo por quem não é o emitente (um certificado
// feito por conta própria com o CNPJ dele) não entra; o assinado pelo
// emitente, com o certificado da ICP-Brasil, entra.
TEST_F(MDFImportaXML, ManifestoAssinadoPorOutroNaoEntra)
{
    const QString proprio =
        CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=TRANSPORTES TESTE LTDA:12345678000195"));
    ASSERT_FALSE(proprio.isEmpty());
    const QString forjado = AssinaDeVerdade(XmlDoExemplo({}), QStringLiteral("MDFe"), QStringLiteral("infMDFe"), proprio);
    ASSERT_FALSE(forjado.isEmpty());
    TRetornoImportMDF r;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("forjado.xml"), forjado), r));
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("A assinatura do MDF-e não é do emitente (o certificado de quem "
                                                     "assinou não é de uma AC da ICP-Brasil (")))
        << qPrintable(r.Mensagem);
    EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral("): o arquivo não foi importado."))) << qPrintable(r.Mensagem);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);

    TRetornoImportMDF verdadeiro;
    EXPECT_TRUE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("verdadeiro.xml"), XmlDoExemplo({})),
                                                     verdadeiro))
        << qPrintable(verdadeiro.Mensagem);
}

// A recusa de um manifesto assinado fora da ICP-Brasil diz a causa em
// português; o texto da biblioteca de criptografia (em inglês) fica só no
// Erros.log.
TEST_F(MDFImportaXML, RecusaDaCadeiaDoCertificadoEmPortuguesComODetalheNoLog)
{
    const QString proprio =
        CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=TRANSPORTES TESTE LTDA:12345678000195"));
    ASSERT_FALSE(proprio.isEmpty());
    const QString forjado = AssinaDeVerdade(XmlDoExemplo({}), QStringLiteral("MDFe"), QStringLiteral("infMDFe"), proprio);
    ASSERT_FALSE(forjado.isEmpty());
    QFile::remove(CaminhoPrograma(QStringLiteral(".\\Erros.log")));
    TRetornoImportMDF r;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("forjado.xml"), forjado), r));
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("não é de uma AC da ICP-Brasil (o certificado foi emitido pelo "
                                                   "próprio titular")))
        << qPrintable(r.Mensagem);
    EXPECT_FALSE(r.Mensagem.contains(QRegularExpression(QStringLiteral("certificate|unable|self|signed|issuer"),
                                                        QRegularExpression::CaseInsensitiveOption)))
        << qPrintable(r.Mensagem);
    QFile log(CaminhoPrograma(QStringLiteral(".\\Erros.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QRegularExpression(QStringLiteral("self.signed certificate"))));
}

TEST_F(MDFImportaXML, FalhaNosGruposNaoDeixaCabecalhoPelaMetade)
{
    // Uma restrição posta pelo teste faz o banco recusar a UF de percurso.
    banco.Executa(QStringLiteral("ALTER TABLE MDFE_PERCURSO ADD CONSTRAINT CK_TESTE_PERCURSO CHECK (UFPER <> 'MG')"));
    TRetornoImportMDF r;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("f.xml"), XmlDoExemplo({})), r));
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Falha ao gravar os grupos do MDF-e: "))) << qPrintable(r.Mensagem);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_CARREGA")), 0);
}

// Números que não são números, arquivos grandes demais: recusados com o campo,
// nada gravado.
TEST_F(MDFImportaXML, NumerosForaDoLeiauteEArquivoGrandeSaoRecusados)
{
    const QString xml = XmlDoExemplo({});
    ASSERT_TRUE(xml.contains(QStringLiteral("<serie>1</serie>")));
    ASSERT_TRUE(xml.contains(QStringLiteral("<vCarga>1500.00</vCarga>")));
    struct Caso {
        const char* nome;
        QString de, para;
        QString mensagem;   // o começo da recusa
    };
    // a série fora do leiaute já não segue o schema, que diz o valor que chegou
    const Caso casos[] = {
        {"série com ponto", QStringLiteral("<serie>1</serie>"), QStringLiteral("<serie>1.123456789</serie>"),
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <mdfeProc> versão 3.00 "
                        "(procMDFe_v3.00.xsd): o valor \"1.123456789\" em <serie> não segue o formato que o schema pede")},
        {"série grande demais", QStringLiteral("<serie>1</serie>"), QStringLiteral("<serie>1000</serie>"),
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <mdfeProc> versão 3.00 "
                        "(procMDFe_v3.00.xsd): o valor \"1000\" em <serie> não segue o formato que o schema pede")},
        {"série negativa", QStringLiteral("<serie>1</serie>"), QStringLiteral("<serie>-1</serie>"),
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <mdfeProc> versão 3.00 "
                        "(procMDFe_v3.00.xsd): o valor \"-1\" em <serie> não segue o formato que o schema pede")},
        {"valor negativo", QStringLiteral("<vCarga>1500.00</vCarga>"), QStringLiteral("<vCarga>-1500.00</vCarga>"),
         QStringLiteral("O campo \"vCarga\" traz \"-1500.00\"")},
        {"valor que não é número", QStringLiteral("<vCarga>1500.00</vCarga>"), QStringLiteral("<vCarga>NaN</vCarga>"),
         QStringLiteral("O campo \"vCarga\" traz \"NaN\"")},
        {"valor de 60 dígitos", QStringLiteral("<vCarga>1500.00</vCarga>"),
         QStringLiteral("<vCarga>") + QString(60, QLatin1Char('9')) + QStringLiteral("</vCarga>"),
         QStringLiteral("O campo \"vCarga\" traz \"999999999999999999999999999999...\"")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString mudado = xml;
        mudado.replace(c.de, c.para);
        TRetornoImportMDF r;
        EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("n.xml"), mudado), r));
        EXPECT_TRUE(r.Mensagem.startsWith(c.mensagem)) << qPrintable(r.Mensagem);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    }

    // Mais de 10 MB: recusado antes de ler, com o que fazer.
    QString grande = xml;
    grande.append(QString(10 * 1024 * 1024, QLatin1Char(' ')));
    TRetornoImportMDF r;
    EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("g.xml"), grande), r));
    EXPECT_EQ(r.Mensagem, QStringLiteral("Não foi possível ler o XML: O arquivo tem mais de 10 MB e não é um documento "
                                         "fiscal: não foi lido. Confira se escolheu o arquivo XML certo."));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
}

// Um arquivo que o leitor de XML da conferência não lê (dois documentos
// juntos; acima do limite dele para entradas grandes, mas abaixo do teto de
// 10 MiB da importação) é recusado pela causa, não por uma assinatura que
// "não confere".
TEST_F(MDFImportaXML, ArquivoQueOLeitorNaoLeDizACausa)
{
    const QString xml = XmlDoExemplo({});
    QString segundo = xml;
    segundo.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    const qsizetype bytes = xml.toUtf8().size();
    const qsizetype grande = 10200000;
    const struct {
        const char* caso;
        QString texto;
        QString mensagem;
    } casos[] = {
        {"dois documentos no arquivo", xml + segundo,
         QStringLiteral("O arquivo não foi importado: o arquivo traz mais de um documento depois do primeiro; importe "
                        "um documento por arquivo.")},
        {"entre 10.000.000 bytes e o teto de 10 MiB", xml + QString(grande - bytes, QLatin1Char(' ')),
         QStringLiteral("O arquivo não foi importado: o arquivo tem 10200000 bytes e passa do limite do leitor de XML "
                        "para um documento (10000000 bytes).")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TRetornoImportMDF r;
        EXPECT_FALSE(NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("l.xml"), c.texto), r));
        EXPECT_EQ(r.Mensagem, c.mensagem);
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    }
}

// Entradas mutadas, com DTD, entidades, XInclude e schemaLocation que apontam
// para fora: nenhuma derruba a importação nem busca nada fora, e o
// que entra é só o que passa em todas as conferências.
TEST_F(MDFImportaXML, EntradasMutadasNaoDerrubamAImportacao)
{
    const QString base = XmlDoExemplo({});
    TVigiaBuscasDeFora vigia;
    ASSERT_TRUE(vigia.Ok());
    const QStringList extras = TrechosDeFora(vigia) + QStringList{QStringLiteral("</MDFe>"), QStringLiteral("<MDFe>")};
    std::mt19937 sorteio(20261215);
    QStringList entradas = DocumentosQueBuscamFora(base, vigia);
    ASSERT_FALSE(entradas.isEmpty());
    for (int i = 0; i < 200; ++i) entradas << MutarXml(base, extras, sorteio);
    int aceitos = 0;
    for (const QString& x : entradas) {
        TRetornoImportMDF r;
        // um aceito faz os seguintes de mesma chave serem recusados pela chave
        if (NovoMDFImportModel()->importaArquivo(GravaXml(QStringLiteral("m.xml"), x), r)) {
            ++aceitos;
        } else {
            EXPECT_FALSE(r.Mensagem.isEmpty());
        }
    }
    EXPECT_LT(aceitos, entradas.size());
    // nada de fora foi buscado: DTD, entidade, XInclude, schemaLocation
    EXPECT_EQ(vigia.Buscas(), 0) << vigia.Relato().toStdString();
}

}  // namespace mdf_importa_xml_test
