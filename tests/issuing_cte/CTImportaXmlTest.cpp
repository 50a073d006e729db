// Importação de XML do próprio CT-e: o documento autorizado com os grupos
// filhos e as linhas que não passam na crítica, o cancelado pelo arquivo ao
// lado (só quando é mesmo o cancelamento daquele CT-e) e as recusas, cada uma
// com a sua frase e sem nada gravado.
#include "issuing/cte/model.cte_importa.h"
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/issuing_cte/CTeXmlTeste.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/MutacaoXml.h"

#include <QFile>
#include <QRegularExpression>

namespace ct_importa_xml_test {

namespace {

class CTImportaXml : public TesteCTe {
protected:
    void SetUp() override
    {
        TesteCTe::SetUp();
        pasta.PoeSchemasDoPrograma();
        Config->SetCNPJ(QStringLiteral("12.345.678/0001-95"));
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
        Config->SetRegime(3);
    }
    QString Grava(const QString& nome, const QString& xml)
    {
        pasta.Grava(nome, xml.toUtf8());
        return pasta.Arquivo(nome);
    }
    TRetornoImportCT Importa(const QString& arquivo)
    {
        TRetornoImportCT r;
        NovoCTImportModel()->ImportaArquivo(arquivo, r);
        return r;
    }
    int Conta(const QString& tabela, int id)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_CTE = %2").arg(tabela).arg(id)));
    }
    // As linhas de uma consulta, cada uma com as colunas unidas por "|".
    QStringList Linhas(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        QStringList linhas;
        for (; !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < db.Query.FieldCount(); ++i)
                c << (db.Query.Fields(i).IsNull() ? QStringLiteral("<NULL>") : db.Query.Fields(i).AsString());
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
};

} // namespace

TEST_F(CTImportaXml, AutorizadoEntraComOsFilhosEAsLinhasRecusadasFicamDeFora)
{
    TCTeXmlTeste x;
    x.Numero = 123;
    // O arquivo segue o schema (senão nem é lido): as linhas que a crítica do
    // leiaute recusa são as que o schema deixa passar.
    x.Componentes = {{QStringLiteral("FRETE PESO"), QStringLiteral("1200.00")},
                     {QStringLiteral("PEDAGIO COM 15C"), QStringLiteral("300.01")},
                     {QStringLiteral("ZERADO"), QStringLiteral("0.00")}};
    const QString nfe = TCTeXmlTeste::ChaveNFe();
    x.NFes = {{nfe, QStringLiteral("123")}, {nfe, QString()},
              {nfe.left(43) + QString::number((nfe.right(1).toInt() + 1) % 10), QString()}};
    x.DocAnt = TCTeXmlTeste::DocAntPapelEEletronico();
    // com o protocolo assinado pela autorizadora: entra autorizado
    const QString arquivo = Grava(QStringLiteral("autorizado.xml"), ComRespostasAssinadas(x.Xml()));

    const TRetornoImportCT r = Importa(arquivo);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_GT(r.ID, 0);
    EXPECT_FALSE(r.Terceiro);
    EXPECT_EQ(r.Modelo, 57);
    EXPECT_EQ(r.Serie, 1);
    EXPECT_EQ(r.Numero, 123);
    EXPECT_EQ(r.Chave, x.Chave());
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_TRUE(r.TomadorCopiado);
    // valor zero; carga zerada; chave com DV errado.
    EXPECT_EQ(r.QtdRecusadas, 3);
    EXPECT_EQ(r.Mensagem,
              QStringLiteral("CT-e recuperado: modelo 57, série 1, nº 123 — 2 componente(s), 1 quantidade(s) de carga, 2 "
                             "documento(s) transportado(s) e 2 documento(s) anterior(es). O tomador foi copiado da parte "
                             "indicada no toma3 (o XML não traz o grupo do tomador) — confira no cadastro. 3 linha(s) de "
                             "grupo não passaram na crítica do leiaute e ficaram de fora."));

    EXPECT_EQ(Linhas(QStringLiteral("SELECT MODELO, SERIE, NCT, CHAVE, SITUACAO, CSTAT, NPROT, XMOTIVO, CFOP, TPAMB, "
                                    "CRT, DATA_EMISSAO, HORA_EMISSAO, TOMA_CNPJCPF, TOMA_XNOME, TOMA_XMUN, VTPREST, "
                                    "ICMS_CST, ICMS_VICMS, RNTRC FROM CTE WHERE ID = %1")
                         .arg(r.ID)),
              QStringList{QStringLiteral("57|1|123|%1|2|100|135260000000123|AUTORIZADO O USO DO CT-E|5353|2|3|10/03/2026|"
                                         "14:05:00|11222333000181|REMETENTE TESTE LTDA|SAO PAULO|1500.0000|0|180.0000|"
                                         "12345678")
                              .arg(x.Chave())});
    EXPECT_EQ(Texto(QStringLiteral("SELECT XML FROM CTE WHERE ID = %1").arg(r.ID)).left(8), QStringLiteral("<cteProc"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT XML_CANCELADO FROM CTE WHERE ID = %1").arg(r.ID)), QStringLiteral("<NULL>"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CCLASSTRIB, VBC, VCBS FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(r.ID)),
              QStringList{QStringLiteral("000001|1500.0000|13.5000")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT XNOME, VCOMP FROM CTE_COMP WHERE ID_CTE = %1 ORDER BY ID").arg(r.ID)),
              (QStringList{QStringLiteral("FRETE PESO|1200.0000"), QStringLiteral("PEDAGIO COM 15C|300.0100")}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CUNID, TPMED, QCARGA FROM CTE_CARGA WHERE ID_CTE = %1").arg(r.ID)),
              QStringList{QStringLiteral("1|PESO BRUTO|1234.5678")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT TIPO, CHAVE, PIN, DPREV FROM CTE_DOC WHERE ID_CTE = %1 ORDER BY ID").arg(r.ID)),
              (QStringList{QStringLiteral("1|%1|123|<NULL>").arg(nfe), QStringLiteral("1|%1|<NULL>|<NULL>").arg(nfe)}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, TPDOC, SERIE, SUBSER, NDOC, "
                                    "DEMI, CHCTE FROM CTE_DOC_ANT WHERE ID_CTE = %1 ORDER BY ID")
                         .arg(r.ID)),
              (QStringList{QStringLiteral("11222333000181|123456789012|SP|TRANSPORTADORA ANTERIOR|1|7|1|<NULL>|555|01/03/2026|<NULL>"),
                           QStringLiteral("11222333000181|123456789012|SP|TRANSPORTADORA ANTERIOR|2|<NULL>|<NULL>|<NULL>|<NULL>|"
                                          "<NULL>|%1")
                               .arg(TCTeXmlTeste::ChaveCTeAnterior())}));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(CTImportaXml, CanceladoSoPeloArquivoDeCancelamentoDoMesmoCTe)
{
    // O arquivo ao lado: o CT-e gravado pelo sistema com o protocolo que o
    // caso pede, ou o evento processado que a SEFAZ devolve.
    enum Forma { Nenhum, Processado, Evento };
    const struct {
        const char* caso;
        Forma forma;
        int cStatIrmao;
        bool mesmaChave;
        bool estragado;
        int situacao, cStat;
        const char* motivo; // vazio: aceito ou sem arquivo
    } casos[] = {
        {"sem arquivo ao lado", Nenhum, 0, true, false, 2, 100, ""},
        {"cancelamento do mesmo CT-e", Processado, 101, true, false, 4, 101, ""},
        {"evento de cancelamento registrado", Evento, 135, true, false, 4, 135, ""},
        {"cópia da autorização", Processado, 100, true, false, 2, 100,
         "o protocolo do arquivo não é de cancelamento (cStat 100 - Cancelamento de CT-e homologado)"},
        {"cancelamento de outro CT-e", Processado, 101, false, false, 2, 100, "o arquivo é de outro documento (chave "},
        {"evento de outro CT-e", Evento, 135, false, false, 2, 100, "o evento é de outro documento (chave "},
        {"evento recusado", Evento, 573, true, false, 2, 100, "a SEFAZ não registrou o evento (cStat 573 - "},
        {"arquivo estragado", Processado, 101, true, true, 2, 100, "não é um XML legível"},
    };
    int numero = 200;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TCTeXmlTeste x;
        x.Numero = ++numero;
        // as respostas da SEFAZ assinadas pela autorizadora, como ela as devolve
        const QString arquivo = Grava(QStringLiteral("cte%1.xml").arg(numero), ComRespostasAssinadas(x.Xml()));
        TCTeXmlTeste irmao = x;
        if (!c.mesmaChave) irmao.Numero = 999;
        QString texto;
        if (c.forma == Processado) {
            irmao.cStat = c.cStatIrmao;
            irmao.xMotivo = QStringLiteral("Cancelamento de CT-e homologado");
            irmao.Protocolo = QStringLiteral("135260000000999");
            texto = AssinaDeVerdade(irmao.Xml(), QStringLiteral("CTe"), QStringLiteral("infCte"));
        } else if (c.forma == Evento) {
            TEventoProcessadoTeste e;
            e.Sufixo = QStringLiteral("CTe");
            e.Chave = irmao.Chave();
            e.cStat = c.cStatIrmao;
            e.nProt = QStringLiteral("135260000000999");
            texto = e.Xml();
        }
        if (c.forma != Nenhum) texto = ComRespostasAssinadas(texto);
        if (c.forma != Nenhum) {
            ASSERT_FALSE(texto.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
            if (c.estragado) texto = texto.left(texto.size() / 2);
            Grava(x.Chave() + QStringLiteral("-cte-cancelado.xml"), texto);
        }
        const TRetornoImportCT r = Importa(arquivo);
        ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(r.Mensagem.contains(QStringLiteral("e 0 documento(s) anterior(es). Está CANCELADO na SEFAZ. O tomador")),
                  c.situacao == 4)
            << r.Mensagem.toStdString();
        const QString motivo = QString::fromUtf8(c.motivo);
        if (motivo.isEmpty()) {
            EXPECT_TRUE(r.Aviso.isEmpty()) << r.Aviso.toStdString();
        } else {
            EXPECT_TRUE(r.Aviso.startsWith(QStringLiteral("O arquivo \"%1-cte-cancelado.xml\" foi deixado de lado: %2")
                                               .arg(x.Chave(), motivo)))
                << r.Aviso.toStdString();
            EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral(" O CT-e entrou como autorizado; confira a situação dele na "
                                                           "SEFAZ.")))
                << r.Mensagem.toStdString();
        }
        // O protocolo fica o da autorização, como na estação que cancelou; o
        // do cancelamento é o do evento da lista.
        EXPECT_EQ(Linhas(QStringLiteral("SELECT SITUACAO, CSTAT, NPROT FROM CTE WHERE ID = %1").arg(r.ID)),
                  QStringList{QStringLiteral("%1|%2|135260000000123").arg(c.situacao).arg(c.cStat)});
        EXPECT_EQ(Linhas(QStringLiteral("SELECT TIPO, SEQUENCIA, NPROT, CSTAT, XML IS NOT NULL FROM CTE_EVENTOS "
                                        "WHERE ID_CTE = %1")
                             .arg(r.ID)),
                  c.situacao == 4 ? QStringList{QStringLiteral("1|1|135260000000999|%1|True").arg(c.cStat)}
                                  : QStringList());
        EXPECT_EQ(Texto(QStringLiteral("SELECT XML_CANCELADO IS NOT NULL FROM CTE WHERE ID = %1").arg(r.ID)),
                  c.situacao == 4 ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

TEST_F(CTImportaXml, RecusasDizemOMotivoENadaEGravado)
{
    // Um rascunho com a série e o número 77 e um CT-e já importado (a 78).
    const int rascunho = NovoPeloModelo();
    banco.Executa(QStringLiteral("UPDATE CTE SET NCT = 77 WHERE ID = %1").arg(rascunho));
    TCTeXmlTeste ja;
    ja.Numero = 78;
    const TRetornoImportCT primeiro = Importa(Grava(QStringLiteral("ja.xml"), ja.Xml()));
    ASSERT_TRUE(primeiro.Sucesso) << primeiro.Mensagem.toStdString();
    const int linhasAntes = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")));

    const struct {
        const char* caso;
        std::function<void(TCTeXmlTeste&)> muda;
        QString mensagem;
        bool terceiro;
    } casos[] = {
        {"terceiro",
         [](TCTeXmlTeste& c) { c.Emitente = QStringLiteral("11222333000181"); },
         QStringLiteral("Este CT-e foi emitido por outra empresa (TRANSPORTADORA TESTE LTDA) e não entra por aqui. CT-e "
                        "de terceiro que interessa ao seu documento se informa como DOCUMENTO ANTERIOR, na aba própria "
                        "do cadastro do CT-e."),
         true},
        // sem protocolo e de outro modelo o arquivo já não segue o schema do
        // cteProc, e a recusa diz o que falta ou o que chegou
        {"sem protocolo", [](TCTeXmlTeste& c) { c.cStat = 0; },
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <cteProc> versão 4.00 "
                        "(procCTe_v4.00.xsd): falta em <cteProc> o elemento <protCTe>."),
         false},
        {"denegado",
         [](TCTeXmlTeste& c) {
             c.cStat = 110;
             c.xMotivo = QStringLiteral("Uso Denegado");
         },
         QStringLiteral("Situação 110 na SEFAZ: Uso Denegado. Só entra CT-e autorizado ou cancelado."), false},
        {"chave repetida", [](TCTeXmlTeste& c) { c.Numero = 78; },
         QStringLiteral("Esta chave já está cadastrada (CT-e interno nº %1). Exclua o CT-e existente antes de importar "
                        "de novo.")
             .arg(primeiro.ID),
         false},
        {"número de um rascunho", [](TCTeXmlTeste& c) { c.Numero = 77; },
         QStringLiteral("Já existe CT-e modelo 57, série 1, número 77 neste sistema (registro nº %1) — apague o rascunho "
                        "que está com esse número antes de importar.")
             .arg(rascunho),
         false},
        {"modal aéreo", [](TCTeXmlTeste& c) { c.Modal = QStringLiteral("02"); },
         QStringLiteral("CT-e de modal diferente do rodoviário — fora do escopo deste sistema."), false},
        {"modelo 55", [](TCTeXmlTeste& c) { c.Modelo = 55; },
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <cteProc> versão 4.00 "
                        "(procCTe_v4.00.xsd): o valor \"55\" em <mod> não é um dos que o schema aceita."),
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TCTeXmlTeste x;
        x.Numero = 90;
        c.muda(x);
        const TRetornoImportCT r = Importa(Grava(QStringLiteral("recusa.xml"), x.Xml()));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Mensagem, c.mensagem);
        EXPECT_EQ(r.Terceiro, c.terceiro);
        EXPECT_EQ(r.ID, 0);
    }
    const struct {
        const char* caso;
        QByteArray conteudo;
        QString mensagem;
    } arquivos[] = {
        {"evento", QByteArray("<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"/>"),
         QStringLiteral("O arquivo não foi importado: <procEventoCTe> não diz a versão do leiaute (o atributo versao).")},
        {"com DTD", QByteArray("<!DOCTYPE CTe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CTe><infCte>&x;</infCte></CTe>"),
         QStringLiteral("O arquivo não foi importado: XML recusado: documentos com DTD (<!DOCTYPE) não são aceitos.")},
        // o que o arquivo não é, em português, não a lista das marcas do leiaute
        {"uma NF-e", QByteArray("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"/>"),
         QStringLiteral("O arquivo não foi importado: o arquivo começa por <nfeProc>, que não é uma forma de CT-e que o "
                        "programa importa (o arquivo é de outro tipo de documento: o programa importa o CT-e e o CT-e "
                        "OS, assinados ou com o protocolo da SEFAZ, e os eventos deles).")},
    };
    for (const auto& a : arquivos) {
        SCOPED_TRACE(a.caso);
        pasta.Grava(QStringLiteral("outro.xml"), a.conteudo);
        const TRetornoImportCT r = Importa(pasta.Arquivo(QStringLiteral("outro.xml")));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Mensagem, a.mensagem);
    }
    EXPECT_EQ(Importa(pasta.Arquivo(QStringLiteral("nao-existe.xml"))).Mensagem, QStringLiteral("Arquivo não encontrado."));
    EXPECT_EQ(int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE"))), linhasAntes);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// O arquivo só do cancelamento de um CT-e que já está no sistema: a recusa
// diz que ele já está cancelado, ou que a consulta traz o cancelamento; não
// manda importar o XML do CT-e, que já entrou.
TEST_F(CTImportaXml, CancelamentoSozinhoDeCTeJaGuardado)
{
    TCTeXmlTeste x;
    x.Numero = 310;
    const TRetornoImportCT primeiro = Importa(Grava(QStringLiteral("cte310.xml"), ComRespostasAssinadas(x.Xml())));
    ASSERT_TRUE(primeiro.Sucesso) << primeiro.Mensagem.toStdString();
    TEventoProcessadoTeste e;
    e.Sufixo = QStringLiteral("CTe");
    e.Chave = x.Chave();
    e.cStat = 135;
    e.nProt = QStringLiteral("135260000000999");
    const QString evento = Grava(QStringLiteral("so-o-cancelamento.xml"), ComRespostasAssinadas(e.Xml()));
    const struct {
        int situacao;
        QString mensagem;
    } casos[] = {
        {2, QStringLiteral("Este arquivo é o cancelamento do CT-e de chave %1, que já está no sistema (CT-e interno nº "
                           "%2). Use Consultar nesse CT-e: a consulta traz da SEFAZ o cancelamento que ela registrou.")
                .arg(x.Chave())
                .arg(primeiro.ID)},
        {4, QStringLiteral("Este arquivo é o cancelamento do CT-e de chave %1, que já está CANCELADO no sistema (CT-e "
                           "interno nº %2): não há o que importar.")
                .arg(x.Chave())
                .arg(primeiro.ID)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao);
        banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = %1 WHERE ID = %2").arg(c.situacao).arg(primeiro.ID));
        const TRetornoImportCT r = Importa(evento);
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Mensagem, c.mensagem);
    }
}

// O CT-e só entra com a assinatura que foi à SEFAZ: alterado depois de
// assinado, ou sem assinatura, é recusado sem gravar nada.
TEST_F(CTImportaXml, DocumentoAlteradoOuSemAssinaturaNaoEntra)
{
    TCTeXmlTeste x;
    x.Numero = 93;
    const QString assinado = x.Xml();
    ASSERT_TRUE(assinado.contains(QStringLiteral("<vTPrest>1500.00</vTPrest>")));
    const struct {
        const char* caso;
        QString xml;
    } casos[] = {
        {"valor trocado depois de assinado",
         QString(assinado).replace(QStringLiteral("<vTPrest>1500.00</vTPrest>"), QStringLiteral("<vTPrest>150.00</vTPrest>"))},
        {"sem assinatura", SemAssinatura(assinado)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TRetornoImportCT r = Importa(Grava(QStringLiteral("alterado.xml"), c.xml));
        EXPECT_FALSE(r.Sucesso);
        const QRegularExpression frase(QStringLiteral("^A assinatura do CT-e não confere \\(.+\\): o arquivo não é o "
                                                     "documento assinado que foi à SEFAZ e não foi importado\\.$"));
        // sem a assinatura o arquivo já não segue o schema, que a exige: a
        // recusa vem da forma e diz o que falta
        if (std::string(c.caso) == "sem assinatura")
            EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("O arquivo não foi importado: o arquivo não segue o "
                                                             "schema oficial de <cteProc>")) &&
                        r.Mensagem.contains(QStringLiteral("Signature")))
                << r.Mensagem.toStdString();
        else
            EXPECT_TRUE(frase.match(r.Mensagem).hasMatch()) << r.Mensagem.toStdString();
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CTE")), QStringLiteral("0"));
    }
}

TEST_F(CTImportaXml, EmpresaComCPFQuandoOCNPJEstaEmBranco)
{
    Config->SetCNPJ(QString());
    Config->SetCPF(QStringLiteral("529.982.247-25"));
    TCTeXmlTeste x;
    x.Emitente = QStringLiteral("52998224725");
    x.Numero = 300;
    const TRetornoImportCT r = Importa(Grava(QStringLiteral("cpf.xml"), x.Xml()));
    EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
}

TEST_F(CTImportaXml, CTeOSTrazOTomadorEOServicoDoDocumento)
{
    QFile modelo(PastaFontes() + QStringLiteral("/tests/fiscal_cte/dados/cteos-400.xml"));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    const QString chave = QStringLiteral("35240312345678000195670010000001231123456789");
    const QString xml = QStringLiteral("<cteOSProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">") +
                        QString::fromUtf8(modelo.readAll()).trimmed() +
                        QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>%1"
                                       "</chCTe><dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto><nProt>135240000000001"
                                       "</nProt><digVal>YWJj</digVal><cStat>150</cStat><xMotivo>Autorizado o uso do CT-e"
                                       "</xMotivo></infProt></protCTe></cteOSProc>")
                            .arg(chave);
    const TRetornoImportCT r =
        Importa(Grava(QStringLiteral("os.xml"),
                      ComRespostasAssinadas(AssinaDeVerdade(xml, QStringLiteral("CTeOS"), QStringLiteral("infCte")))));
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_EQ(r.Modelo, 67);
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_FALSE(r.TomadorCopiado);
    EXPECT_EQ(r.Mensagem, QStringLiteral("CT-e recuperado: modelo 67, série 1, nº 123 — 0 componente(s), 0 quantidade(s) "
                                         "de carga, 0 documento(s) transportado(s) e 0 documento(s) anterior(es)."));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT MODELO, TPSERV, TOMA_CNPJCPF, TOMA_XNOME, TOMA_XMUN, INDIETOMA, ICMS_CST, "
                                    "ICMS_VBC, ICMS_VICMS, VPIS, XDESCSERV, QCARGA, TAF, VEIC_PLACA, VEIC_UF, "
                                    "TPFRETAMENTO, VTPREST, CSTAT FROM CTE WHERE ID = %1")
                         .arg(r.ID)),
              QStringList{QStringLiteral("67|6|11222333000181|EMPRESA CONTRATANTE SA|SAO PAULO|1|90|800.0000|96.0000|5.2000|"
                                         "FRETAMENTO EVENTUAL|40.0000|123456789012|ABC1D23|SP|1|800.0000|150")});
}

TEST_F(CTImportaXml, FalhaNosGruposDesfazOsFilhosEApagaOCabecalho)
{
    TCTeXmlTeste x;
    x.Numero = 400;
    x.NFes = {{TCTeXmlTeste::ChaveNFe(), QString()}};
    // A carga é gravada depois dos componentes: eles também não podem ficar.
    banco.Executa(QStringLiteral("CREATE EXCEPTION TESTE_FALHA 'carga recusada pelo teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER TESTE_FALHA_CARGA FOR CTE_CARGA BEFORE INSERT AS BEGIN "
                                 "EXCEPTION TESTE_FALHA; END"));
    const TRetornoImportCT r = Importa(Grava(QStringLiteral("falha.xml"), x.Xml()));
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.ID, 0);
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Falha ao gravar os grupos do CT-e: "))) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("carga recusada pelo teste"))) << r.Mensagem.toStdString();
    for (const char* tabela : {"CTE", "CTE_COMP", "CTE_CARGA", "CTE_DOC", "CTE_IBSCBS"})
        EXPECT_EQ(int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela)))), 0)
            << tabela;

    // Sem a falha, o mesmo arquivo entra (nada ficou preso à chave).
    banco.Executa(QStringLiteral("DROP TRIGGER TESTE_FALHA_CARGA"));
    EXPECT_TRUE(Importa(Grava(QStringLiteral("falha.xml"), x.Xml())).Sucesso);
}

// Números que não são números, série fora do leiaute e arquivo grande
// demais: recusados com o campo, nada gravado.
TEST_F(CTImportaXml, NumerosForaDoLeiauteEArquivoGrandeSaoRecusados)
{
    TCTeXmlTeste x;
    x.Numero = 91;
    const QString xml = x.Xml();
    ASSERT_TRUE(xml.contains(QStringLiteral("<vTPrest>1500.00</vTPrest>")));
    const struct {
        const char* caso;
        QString texto;
        QString mensagem;   // o começo da recusa
    } casos[] = {
        {"valor negativo", QString(xml).replace(QStringLiteral("<vTPrest>1500.00"), QStringLiteral("<vTPrest>-1500.00")),
         QStringLiteral("O campo \"vTPrest\" traz \"-1500.00\"")},
        {"valor que não é número", QString(xml).replace(QStringLiteral("<vRec>1500.00"), QStringLiteral("<vRec>1e308")),
         QStringLiteral("O campo \"vRec\" traz \"1e308\"")},
        {"arquivo de mais de 10 MB", xml + QString(10 * 1024 * 1024, QLatin1Char(' ')),
         QStringLiteral("Não foi possível ler o XML: O arquivo tem mais de 10 MB e não é um documento fiscal")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TRetornoImportCT r = Importa(Grava(QStringLiteral("n.xml"), c.texto));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_TRUE(r.Mensagem.startsWith(c.mensagem)) << r.Mensagem.toStdString();
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 0);
}

// Entradas mutadas, com DTD, entidades, XInclude e schemaLocation que apontam
// para fora: nenhuma derruba a importação nem busca nada fora.
TEST_F(CTImportaXml, EntradasMutadasNaoDerrubamAImportacao)
{
    TCTeXmlTeste x;
    x.Numero = 92;
    const QString base = x.Xml();
    TVigiaBuscasDeFora vigia;
    ASSERT_TRUE(vigia.Ok());
    const QStringList extras = TrechosDeFora(vigia) + QStringList{QStringLiteral("</CTe>"), QStringLiteral("<CTe>")};
    std::mt19937 sorteio(20261215);
    QStringList entradas = DocumentosQueBuscamFora(base, vigia);
    ASSERT_FALSE(entradas.isEmpty());
    for (int i = 0; i < 200; ++i) entradas << MutarXml(base, extras, sorteio);
    for (const QString& x : entradas) {
        const TRetornoImportCT r = Importa(Grava(QStringLiteral("m.xml"), x));
        // um aceito faz os seguintes de mesma chave serem recusados pela chave
        if (!r.Sucesso) {
            EXPECT_FALSE(r.Mensagem.isEmpty());
        }
    }
    // nada de fora foi buscado: DTD, entidade, XInclude, schemaLocation
    EXPECT_EQ(vigia.Buscas(), 0) << vigia.Relato().toStdString();
}

}  // namespace ct_importa_xml_test
