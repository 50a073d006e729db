// Distribuição de DF-e pela ponte contra a autorizadora falsa em 127.0.0.1:
// a regra de uma consulta por hora, o laço de lotes (esperas, NSU que não
// cresce, teto de 50 lotes, 656), a gravação de cada documento, a
// manifestação do destinatário e o pedido do XML completo.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "bridge/QuorDoxDistribuicao.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "platform/DocumentosBR.h"
#include "purchases/controller.dfe_distribuicao.h"
#include "purchases/controller.entrada_xml.h"
#include "purchases/model.dfe_distribuicao.h"
#include "purchases/model.entrada_xml.h"
#include "tests/purchases/NotaFornecedorTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/RespostaPresa.h"

#include "data/QuorProgresso.h"
#include "widgets/QuorForaDaTela.h"

#include <QRegularExpression>
#include <QStandardItemModel>

namespace distribuicao_ponte_test {

using namespace SefazFalsa;

namespace {

const QByteArray RotaDistribuicao = QByteArrayLiteral("/ws/AN/NFeDistribuicaoDFe.asmx");
const QByteArray RotaEventoAN = QByteArrayLiteral("/ws/AN/RecepcaoEvento4.asmx");

// Chave válida de uma nota do fornecedor de número n.
QString ChaveFornecedor(int n)
{
    const QString base = QStringLiteral("352603459974180001535500100") + QString::number(n).rightJustified(7, '0')
                         + QStringLiteral("112345678");
    return base + QString::number(DigitoModulo11(base));
}

QString ResNFe(const QString& chave, int cSit = 1)
{
    return QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe>"
                          "<CNPJ>45997418000153</CNPJ><xNome>Distribuidora Exemplo</xNome><IE>111222333444</IE>"
                          "<dhEmi>2026-03-10T09:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>150.00</vNF><digVal>AAAA"
                          "</digVal><dhRecbto>2026-03-10T09:01:00-03:00</dhRecbto><nProt>135260000000001</nProt>"
                          "<cSitNFe>%2</cSitNFe></resNFe>")
        .arg(chave)
        .arg(cSit);
}

// A nota completa do fornecedor como a distribuição a entrega: assinada por
// ele, para a empresa de teste, com o protocolo ligado à assinatura (sem a
// assinatura da SEFAZ nele). A chave é a de ChaveFornecedor.
TNotaFornecedor NotaDaChave(const QString& chave)
{
    TNotaFornecedor n;
    n.numero = chave.mid(25, 9).toInt();
    n.destDoc = QStringLiteral("<CNPJ>%1</CNPJ>").arg(TCertificadosTeste::CNPJEmpresa());
    return n;
}

QString ProcNFe(const QString& chave)
{
    QString xml = XmlNota(NotaDaChave(chave));
    // como o docZip a traz: sem a declaração XML
    xml.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    return xml;
}

// O evento de cancelamento da chave assinado pelo emitente, como a
// distribuição o entrega (sem a declaração XML).
QString CancelamentoDoEmitente(const QString& chave)
{
    TEventoProcessadoTeste e;
    e.Sufixo = QStringLiteral("NFe");
    e.Chave = chave;
    e.PFX = EmpresaDeTeste(QStringLiteral("45997418000153"));
    const QString xml = e.Xml();
    return xml.mid(xml.indexOf(QLatin1Char('<')));
}

QString DocZip(qint64 nsu, const QString& schema, const QString& documento)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(QString::number(nsu).rightJustified(15, '0'), schema,
             QString::fromLatin1(CompactarGZip(documento.toUtf8()).toBase64()));
}

TRespostaHttps RetDist(int cStat, qint64 ult, qint64 max, const QString& lote = QString())
{
    return Soap(QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2"
                               "</tpAmb><verAplic>1.5.11</verAplic><cStat>%1</cStat><xMotivo>Motivo %1</xMotivo>"
                               "<dhResp>2026-03-10T12:00:00-03:00</dhResp><ultNSU>%2</ultNSU><maxNSU>%3</maxNSU>")
                    .arg(cStat)
                    .arg(QString::number(ult).rightJustified(15, '0'), QString::number(max).rightJustified(15, '0'))
                + (lote.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>"))
                + QStringLiteral("</retDistDFeInt>"));
}

// retEnvEvento da manifestação pedida, com o cStat dado.
TRespostaHttps RetEvento(const QString& pedido, int cStat)
{
    const auto campo = [&pedido](const QString& nome) {
        return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(pedido).captured(1);
    };
    return Soap(QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>%1"
                               "</idLote><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>128</cStat>"
                               "<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                               "<tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>%2</cStat><xMotivo>"
                               "Evento registrado</xMotivo><chNFe>%3</chNFe><tpEvento>%4</tpEvento><nSeqEvento>1"
                               "</nSeqEvento><dhRegEvento>2026-03-10T12:00:05-03:00</dhRegEvento><nProt>891260000000009"
                               "</nProt></infEvento></retEvento></retEnvEvento>")
                    .arg(campo(QStringLiteral("idLote")))
                    .arg(cStat)
                    .arg(campo(QStringLiteral("chNFe")), campo(QStringLiteral("tpEvento"))));
}

// O pedido da distribuição vem dentro de nfeDistDFeInteresse (o envelope do
// serviço do ambiente nacional): o distDFeInt de dentro é conferido pelo
// esquema oficial; os outros pedidos, como a autorizadora os confere.
QString ConfereDistribuicao(const QString& corpo)
{
    const auto achado =
        QRegularExpression(QStringLiteral("<distDFeInt[\\s\\S]*</distDFeInt>")).match(corpo);
    if (!corpo.contains(QStringLiteral("<nfeDistDFeInteresse")) || !achado.hasMatch())
        return QStringLiteral("pedido de distribuição sem nfeDistDFeInteresse/distDFeInt");
    return ErrosPeloEsquemaDoDocumento(achado.captured(0));
}

class DistribuicaoPonte : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        // Os schemas do programa, e a AC de teste em "Autoridades extras": a
        // assinatura do fornecedor confere pela cadeia dela.
        pasta.PoeSchemasDoPrograma();
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
        sefaz.servidor.ConfereCom([](const TRequisicaoHttps& r) {
            return r.Rota.startsWith(RotaDistribuicao) ? ConfereDistribuicao(QString::fromUtf8(r.Corpo))
                                                       : ConfereRequisicaoSefaz(r);
        });
        sefaz.servidor.RespondeCom(RotaDistribuicao, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            pedidosDist << QString::fromUtf8(r.Corpo);
            return distribuicao(int(pedidosDist.size()), QString::fromUtf8(r.Corpo));
        });
        sefaz.servidor.RespondeCom(RotaEventoAN, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            pedidosManif << QString::fromUtf8(r.Corpo);
            return RetEvento(QString::fromUtf8(r.Corpo), cStatManif);
        });
    }

    // Linha de nota no banco; o id.
    int Nota(const QString& chave, int tipo, int manifestacao, int situacao = 1)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("INSERT INTO DFE (SERVICO, NSU, TIPO, MODELO, CHAVE, RAZAO_EMIT, SITUACAO, "
                                       "MANIFESTACAO, XML) VALUES (55, :NSU, :TIPO, 55, :CHAVE, 'DISTRIBUIDORA', "
                                       ":SITUACAO, :MANIF, :XML) RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("NSU")).SetInt64(++nsuManual);
        db.Query.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        db.Query.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
        db.Query.ParamByName(QStringLiteral("SITUACAO")).SetInteger(situacao);
        db.Query.ParamByName(QStringLiteral("MANIF")).SetInteger(manifestacao);
        db.Query.ParamByName(QStringLiteral("XML")).SetString(ResNFe(chave));
        db.Query.ExecSQL();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }
    // Estado do NSU como se a última consulta tivesse sido há minutos.
    void EstadoNSU(int cStat, qint64 ult, qint64 max, int minutosAtras)
    {
        banco.Executa(QStringLiteral("UPDATE DFE_NSU SET CSTAT_ULTIMA = %1, ULTNSU = %2, MAXNSU = %3, "
                                     "DATA_HORA_CONSULTA = DATEADD(%4 MINUTE TO CURRENT_TIMESTAMP) WHERE SERVICO = 55")
                          .arg(cStat)
                          .arg(ult)
                          .arg(max)
                          .arg(-minutosAtras));
    }
    // Um valor da primeira linha, como texto ("" para NULL).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const QString t = db.Query.IsEmpty() || db.Query.Fields(0).IsNull() ? QString() : db.Query.Fields(0).AsString();
        db.Conexao.Commit();
        return t;
    }
    int QuantosDist()
    {
        std::lock_guard<std::mutex> g(trava);
        return int(pedidosDist.size());
    }

    std::mutex trava;
    std::function<TRespostaHttps(int n, const QString& pedido)> distribuicao = [](int, const QString&) {
        return RetDist(137, 0, 0);
    };
    int cStatManif = 135;
    QStringList pedidosDist, pedidosManif;
    qint64 nsuManual = 1000;
};

} // namespace

TEST(ProximaConsultaDFe, RegraDeUmaPorHora)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const struct {
        const char* nome;
        int cStat;
        qint64 ult, max;
        int minutosAtras;  // < 0: sem consulta anterior
        bool espera;
    } casos[] = {
        {"137 há 30 min", 137, 10, 20, 30, true},
        {"137 há 61 min", 137, 10, 20, 61, false},
        {"138 vazio nunca está em dia", 138, 0, 0, 10, false},
        {"138 em dia há 10 min", 138, 500, 500, 10, true},
        {"138 com fila", 138, 400, 500, 10, false},
        {"656 há 10 min", 656, 400, 500, 10, true},
        {"sem consulta anterior", 137, 0, 0, -1, false},
    };
    for (const auto& c : casos) {
        const QDateTime momento = c.minutosAtras < 0 ? QDateTime() : agora.addSecs(-60 * c.minutosAtras);
        const QDateTime proxima = ProximaConsultaDFe(c.cStat, c.ult, c.max, momento);
        EXPECT_EQ(proxima.isValid(), c.espera) << c.nome;
        if (c.espera) {
            EXPECT_EQ(proxima, momento.addSecs(3600)) << c.nome;
        }
    }
}

TEST_F(DistribuicaoPonte, LotesAteONSUParareDeCrescerComEsperas)
{
    // Três lotes 138 com NSU crescendo; o quarto não cresce e encerra.
    distribuicao = [](int n, const QString&) {
        const qint64 ult = std::min(n, 3);
        const QString lote = n <= 3 ? DocZip(ult, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(n)))
                                    : QString();
        return RetDist(138, ult, 10, lote);
    };
    TRetornoDFe r;
    EXPECT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    EXPECT_EQ(r.Lotes, 4);
    EXPECT_EQ(r.Documentos, 3);
    EXPECT_EQ(r.Novos, 3);
    EXPECT_EQ(r.Resumos, 3);
    EXPECT_EQ(r.UltNSU, 3);
    EXPECT_EQ(r.MaxNSU, 10);
    EXPECT_FALSE(r.FilaEmDia);
    EXPECT_EQ(Esperas, (QList<int>{2000, 2000, 2000}));
    // Cada pedido parte do último NSU da resposta anterior e é válido pelo esquema.
    ASSERT_EQ(pedidosDist.size(), 4);
    const QStringList esperados{"000000000000000", "000000000000001", "000000000000002", "000000000000003"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pedidosDist[i].contains(QStringLiteral("<ultNSU>%1</ultNSU>").arg(esperados[i]))) << i;
        EXPECT_EQ(ConfereDistribuicao(pedidosDist[i]), QString()) << i;
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE TIPO = 1 AND SERVICO = 55")), 3);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ULTNSU FROM DFE_NSU WHERE SERVICO = 55")), 3);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE RAZAO_EMIT = 'DISTRIBUIDORA EXEMPLO'")), 3);

    // A mesma fila de novo: nada novo, nada duplicado.
    pedidosDist.clear();
    Esperas.clear();
    distribuicao = [](int, const QString&) {
        return RetDist(138, 3, 10, DocZip(3, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(3))));
    };
    EXPECT_TRUE(dox->ConsultaDistribuicao(r));
    EXPECT_EQ(r.Documentos, 1);
    EXPECT_EQ(r.Novos, 0);
    EXPECT_EQ(r.Lotes, 1);
    EXPECT_TRUE(Esperas.isEmpty());
}

TEST_F(DistribuicaoPonte, TetoDeCinquentaLotes)
{
    distribuicao = [](int n, const QString&) { return RetDist(138, n, 100000); };
    TRetornoDFe r;
    EXPECT_TRUE(dox->ConsultaDistribuicao(r));
    EXPECT_EQ(r.Lotes, 50);
    EXPECT_EQ(QuantosDist(), 50);
    EXPECT_EQ(Esperas.size(), 49);
    EXPECT_EQ(r.UltNSU, 50);
}

TEST_F(DistribuicaoPonte, ConsumoIndevidoEARegraDaHora)
{
    distribuicao = [](int, const QString&) { return RetDist(656, 0, 0); };
    TRetornoDFe r;
    EXPECT_FALSE(dox->ConsultaDistribuicao(r));
    EXPECT_EQ(r.CStat, 656);
    EXPECT_TRUE(r.FilaEmDia);
    EXPECT_EQ(r.Mensagem, QStringLiteral("A SEFAZ recusou por CONSUMO INDEVIDO (656).\r\n"
                                         "O CNPJ fica 1 hora sem poder consultar a distribuição, e cada nova "
                                         "tentativa dentro\r\nda hora reinicia a contagem. Nada foi perdido: a fila "
                                         "continua de onde parou."));
    // Dentro da hora nada sai desta máquina.
    QDateTime proxima;
    QString mensagem;
    EXPECT_FALSE(dox->DistribuicaoLiberada(proxima, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("A SEFAZ limita a distribuição a uma consulta por hora")));
    EXPECT_TRUE(mensagem.contains(proxima.toString(QStringLiteral("hh:mm"))));
    EXPECT_FALSE(dox->ConsultaDistribuicao(r));
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("A SEFAZ não aceita nova consulta agora")));
    EXPECT_EQ(QuantosDist(), 1);

    // 137 há 61 minutos: liberado.
    EstadoNSU(137, 5, 5, 61);
    EXPECT_TRUE(dox->DistribuicaoLiberada(proxima, mensagem));
}

// Um documento que não pode ser lido (um DOCTYPE, um gzip quebrado, um
// schema desconhecido) entre dois verdadeiros fica guardado como recusado,
// com o NSU, o motivo e o docZip como veio; a fila segue, o verdadeiro depois
// dele chega, e o recusado aparece na lista dos documentos como recusado, não
// sai pelo Excluir e não é gravado de novo.
TEST_F(DistribuicaoPonte, DocumentoIlegivelFicaDeForaEAFilaSegue)
{
    const QString comDoctype = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE resNFe [<!ENTITY x \"y\">]>")
                               + ResNFe(ChaveFornecedor(8));
    const QString semGzip = QStringLiteral("bm8gZ3ppcA==");
    distribuicao = [&comDoctype, &semGzip](int, const QString&) {
        return RetDist(138, 11, 11,
                       DocZip(7, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(7)))
                           + DocZip(8, QStringLiteral("resNFe_v1.01.xsd"), comDoctype)
                           + QStringLiteral("<docZip NSU=\"000000000000009\" schema=\"resNFe_v1.01.xsd\">%1</docZip>")
                                 .arg(semGzip)
                           + DocZip(10, QStringLiteral("resDesconhecido_v9.99.xsd"), ResNFe(ChaveFornecedor(10)))
                           + DocZip(11, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(11))));
    };
    TRetornoDFe r;
    EXPECT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    EXPECT_EQ(r.Documentos, 5);
    EXPECT_EQ(r.Novos, 2);
    EXPECT_EQ(r.UltNSU, 11);
    EXPECT_EQ(r.Recusas.size(), 3) << qPrintable(r.Mensagem);
    for (const qint64 nsu : {8, 9, 10})
        EXPECT_EQ(r.Recusas.filter(QStringLiteral("NSU %1:").arg(nsu)).size(), 1) << nsu << qPrintable(r.Mensagem);
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("3 documento(s) RECUSADO(S):"))) << qPrintable(r.Mensagem);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ULTNSU FROM DFE_NSU WHERE SERVICO = 55")), 11);
    EXPECT_EQ(Texto(QStringLiteral("SELECT LIST(NSU || ':' || TIPO, ',') FROM (SELECT NSU, TIPO FROM DFE ORDER BY NSU)")),
              QStringLiteral("7:1,8:5,9:5,10:5,11:1"));
    // cada recusado com o motivo em português, a hora e o docZip como veio
    for (const qint64 nsu : {8, 9, 10}) {
        SCOPED_TRACE(nsu);
        const QString motivo = Texto(QStringLiteral("SELECT MOTIVO_RECUSA FROM DFE WHERE NSU = %1").arg(nsu));
        EXPECT_FALSE(motivo.isEmpty());
        EXPECT_TRUE(r.Recusas.filter(QStringLiteral("NSU %1: %2").arg(nsu).arg(motivo)).size() == 1)
            << qPrintable(motivo) << " / " << qPrintable(r.Recusas.join(QLatin1Char('|')));
        EXPECT_FALSE(Texto(QStringLiteral("SELECT DATA_CADASTRO FROM DFE WHERE NSU = %1").arg(nsu)).isEmpty());
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT DOCZIP FROM DFE WHERE NSU = 9")), semGzip);
    const QString doc8 = Texto(QStringLiteral("SELECT DOCZIP FROM DFE WHERE NSU = 8"));
    QByteArray conteudo8;
    ASSERT_TRUE(DescompactarGZip(QByteArray::fromBase64(doc8.toLatin1()), conteudo8));
    EXPECT_EQ(QString::fromUtf8(conteudo8), comDoctype);
    EXPECT_FALSE(Texto(QStringLiteral("SELECT DOCZIP FROM DFE WHERE NSU = 10")).isEmpty());

    // Na lista da tela: como recusados, com o NSU e o motivo; nos filtros
    // das notas, não.
    auto modelo = NovoDFeModel();
    QStandardItemModel lista;
    const QDate hoje = QDate::currentDate();
    modelo->get(lista, 0, QDate(2026, 1, 1), hoje.addDays(1), QString());
    QStringList recusados;
    int idRecusado = 0;
    for (int l = 0; l < lista.rowCount(); ++l) {
        QHash<QString, QString> linha;
        for (int c = 0; c < lista.columnCount(); ++c)
            linha.insert(lista.headerData(c, Qt::Horizontal).toString(), lista.item(l, c)->text());
        if (linha.value(QStringLiteral("SITUACAO_DESCR")) != QLatin1String("Recusado")) continue;
        EXPECT_EQ(linha.value(QStringLiteral("TIPO_DESCR")), QStringLiteral("Recusado"));
        recusados << linha.value(QStringLiteral("DOCUMENTO"));
        idRecusado = linha.value(QStringLiteral("ID")).toInt();
    }
    EXPECT_EQ(recusados.size(), 3) << qPrintable(recusados.join(QLatin1Char('|')));
    for (const qint64 nsu : {8, 9, 10})
        EXPECT_EQ(recusados.filter(QRegularExpression(QStringLiteral("^NSU %1 recusado: .+").arg(nsu))).size(), 1)
            << nsu << qPrintable(recusados.join(QLatin1Char('|')));
    modelo->get(lista, 1, QDate(2026, 1, 1), hoje.addDays(1), QString());
    EXPECT_EQ(lista.rowCount(), 2);

    // O recusado não sai pelo Excluir, e a mesma fila de novo não o grava outra vez.
    EXPECT_FALSE(modelo->excluir(idRecusado));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE ID = %1").arg(idRecusado)), 1);
    EstadoNSU(138, 6, 11, 61);
    EXPECT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE")), 5);
}

// O documento da fila declarado noutra codificação é lido por ela: o resumo
// em ISO-8859-1 (ou ISO-8859-15) entra com os acentos do nome, sem recusa.
TEST_F(DistribuicaoPonte, DocumentoNaCodificacaoQueDeclara)
{
    const struct {
        const char* codificacao;
        qint64 nsu;
    } casos[] = {{"ISO-8859-1", 21}, {"ISO-8859-15", 22}};
    QString lote;
    for (const auto& c : casos) {
        const QString resumo = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(c.codificacao))
                               + ResNFe(ChaveFornecedor(int(c.nsu)))
                                     .replace(QStringLiteral("Distribuidora Exemplo"),
                                              QStringLiteral("Distribuidora São João"));
        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">%2</docZip>")
                    .arg(QString::number(c.nsu).rightJustified(15, '0'),
                         QString::fromLatin1(CompactarGZip(resumo.toLatin1()).toBase64()));
    }
    distribuicao = [&lote](int, const QString&) { return RetDist(138, 22, 22, lote); };
    TRetornoDFe r;
    EXPECT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    EXPECT_TRUE(r.Recusas.isEmpty()) << qPrintable(r.Recusas.join(QLatin1Char('\n')));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codificacao);
        const QString xml = Texto(QStringLiteral("SELECT XML FROM DFE WHERE NSU = %1 AND TIPO = 1").arg(c.nsu));
        EXPECT_TRUE(xml.contains(QStringLiteral("Distribuidora São João"))) << qPrintable(xml);
    }
}

// O recusado é conferido de novo na busca seguinte a um programa ou schemas
// novos: o que agora passa (recusado antes por um schema mais velho que o da
// SEFAZ) toma o lugar do recusado com o mesmo NSU; o que ainda não abre fica.
TEST_F(DistribuicaoPonte, RecusadoQuePassaAgoraTomaOLugarDele)
{
    const QString valido = QString::fromLatin1(CompactarGZip(ResNFe(ChaveFornecedor(41)).toUtf8()).toBase64());
    ASSERT_TRUE(NovoDFeModel()->adicionaRecusado(55, 41, QStringLiteral("o schema da SEFAZ é mais novo"), valido));
    ASSERT_TRUE(NovoDFeModel()->adicionaRecusado(55, 42, QStringLiteral("danificado"), QStringLiteral("bm8gZ3ppcA==")));
    distribuicao = [](int, const QString&) { return RetDist(137, 42, 42); };
    EstadoNSU(138, 42, 43, 61);
    TRetornoDFe r;
    dox->ConsultaDistribuicao(r);
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPO || '/' || CHAVE FROM DFE WHERE NSU = 41")),
              QStringLiteral("1/") + ChaveFornecedor(41));
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPO FROM DFE WHERE NSU = 42")), QStringLiteral("5"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE")), 2);
}

// O recusado que não pôde ser guardado (o banco recusou a linha) para a fila
// nele: a posição fica no último guardado antes dele, o seguinte do lote não
// entra, e a mensagem diz o NSU; a próxima busca começa por ele.
TEST_F(DistribuicaoPonte, RecusadoQueNaoFoiGuardadoParaAFilaNele)
{
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE_DFE 'linha recusada pelo teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE_DFE FOR DFE BEFORE INSERT AS BEGIN "
                                 "IF (NEW.NSU = 9) THEN EXCEPTION E_TESTE_DFE; END"));
    distribuicao = [](int, const QString&) {
        return RetDist(138, 10, 10,
                       DocZip(7, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(7)))
                           + QStringLiteral("<docZip NSU=\"000000000000008\" schema=\"resNFe_v1.01.xsd\">bm8gZ3ppcA==</docZip>"
                                            "<docZip NSU=\"000000000000009\" schema=\"resNFe_v1.01.xsd\">bm8gZ3ppcA==</docZip>")
                           + DocZip(10, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(10))));
    };
    TRetornoDFe r;
    EXPECT_FALSE(dox->ConsultaDistribuicao(r));
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("NSU 9"))) << qPrintable(r.Mensagem);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ULTNSU FROM DFE_NSU WHERE SERVICO = 55")), 8);
    EXPECT_EQ(Texto(QStringLiteral("SELECT LIST(NSU) FROM (SELECT NSU FROM DFE ORDER BY NSU)")), QStringLiteral("7,8"));
}

TEST_F(DistribuicaoPonte, SequenciaDaManifestacao)
{
    const struct {
        const char* nome;
        int guardada, pedida, situacao, tipo;
        const char* justificativa;
        bool aceita;
        const char* mensagem;  // começo
    } casos[] = {
        {"ciência de nova", 0, 210, 1, 1, "", true, "cStat 135"},
        {"confirmação depois da ciência", 210, 200, 1, 1, "", true, "cStat 135"},
        {"desconhecimento sem motivo", 0, 220, 1, 1, "", true, "cStat 135"},
        {"não realizada com motivo", 210, 240, 1, 1, "Mercadoria recusada na porta", true, "cStat 135"},
        {"ciência depois de confirmada", 200, 210, 1, 1, "", false,
         "Este documento já tem manifestação definitiva registrada."},
        {"repetida", 210, 210, 1, 1, "", false, "Este documento já está manifestado assim."},
        {"desconhecimento com 10 caracteres", 0, 220, 1, 1, "curto demais", false,
         "A justificativa, quando informada, tem de ter de 15 a 255 caracteres."},
        {"não realizada sem motivo", 0, 240, 1, 1, "", false,
         "A justificativa da Operação não Realizada tem de ter de 15 a 255 caracteres."},
        {"cancelada", 0, 210, 3, 1, "", false, "Esta nota está CANCELADA na SEFAZ"},
        {"denegada", 0, 210, 2, 1, "", false, "Esta nota está DENEGADA na SEFAZ"},
        {"evento", 0, 210, 1, 3, "", false, "Esta linha é um EVENTO"},
        {"código desconhecido", 0, 230, 1, 1, "", false, "Manifestação desconhecida."},
    };
    int n = 100;
    for (const auto& c : casos) {
        const int id = Nota(ChaveFornecedor(++n), c.tipo, c.guardada, c.situacao);
        const qsizetype antes = pedidosManif.size();
        QString mensagem;
        EXPECT_EQ(dox->ManifestaDestinatario(id, c.pedida, QString::fromUtf8(c.justificativa), mensagem), c.aceita)
            << c.nome << ": " << qPrintable(mensagem);
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.mensagem))) << c.nome << ": " << qPrintable(mensagem);
        // Recusa: nada foi enviado e a linha ficou como estava.
        EXPECT_EQ(pedidosManif.size() - antes, c.aceita ? 1 : 0) << c.nome;
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COALESCE(MANIFESTACAO, 0) FROM DFE WHERE ID = %1").arg(id)),
                  c.aceita ? c.pedida : c.guardada)
            << c.nome;
        if (c.aceita) {
            const QString pedido = pedidosManif.last();
            EXPECT_EQ(ConferePedidoSefaz(pedido.toUtf8()), QString()) << c.nome;
            EXPECT_TRUE(pedido.contains(QStringLiteral("<cOrgao>91</cOrgao>"))) << c.nome;
            EXPECT_TRUE(pedido.contains(QStringLiteral("<tpEvento>210%1</tpEvento>").arg(c.pedida % 1000))) << c.nome;
            EXPECT_EQ(pedido.contains(QStringLiteral("<xJust>")), QByteArray(c.justificativa).size() > 0) << c.nome;
        }
    }

    // 573: a SEFAZ já tinha esta manifestação; o sistema se acerta com ela.
    cStatManif = 573;
    const int id = Nota(ChaveFornecedor(200), 1, 0);
    QString mensagem;
    EXPECT_TRUE(dox->ManifestaDestinatario(id, 210, QString(), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Esta manifestação já constava na SEFAZ — o sistema apenas se acertou com ela."));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT MANIFESTACAO FROM DFE WHERE ID = %1").arg(id)), 210);
}

TEST_F(DistribuicaoPonte, XMLCompletoSoDepoisDaManifestacao)
{
    const QString chave = ChaveFornecedor(300);
    const int id = Nota(chave, 1, 0);
    QString mensagem;
    EXPECT_FALSE(dox->BaixaXMLCompleto(id, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("A SEFAZ só entrega o XML completo depois da manifestação.\r\n"
                                       "Dê a Ciência nesta nota primeiro."));
    EXPECT_EQ(QuantosDist(), 0);

    // Bloqueio de 656 guardado: recusado antes de enviar.
    banco.Executa(QStringLiteral("UPDATE DFE SET MANIFESTACAO = 210 WHERE ID = %1").arg(id));
    EstadoNSU(656, 5, 9, 10);
    EXPECT_FALSE(dox->BaixaXMLCompleto(id, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("O CNPJ está bloqueado pela SEFAZ por consumo indevido (656).")));
    EXPECT_EQ(QuantosDist(), 0);

    // Liberado: a SEFAZ ainda não tem o XML.
    EstadoNSU(138, 5, 9, 120);
    distribuicao = [](int, const QString&) { return RetDist(137, 0, 0); };
    EXPECT_FALSE(dox->BaixaXMLCompleto(id, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("A SEFAZ ainda não liberou o XML completo desta nota.")));

    // Com o XML: guardado, e pedir de novo não vai à SEFAZ.
    distribuicao = [chave](int, const QString& pedido) {
        EXPECT_TRUE(pedido.contains(QStringLiteral("<chNFe>%1</chNFe>").arg(chave)));
        return RetDist(138, 0, 0, DocZip(55, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(chave)));
    };
    EXPECT_TRUE(dox->BaixaXMLCompleto(id, mensagem)) << qPrintable(mensagem);
    EXPECT_EQ(mensagem, QStringLiteral("XML completo baixado e guardado."));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT TIPO FROM DFE WHERE ID = %1").arg(id)), 2);
    const int pedidos = QuantosDist();
    EXPECT_TRUE(dox->BaixaXMLCompleto(id, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("O XML completo desta nota já está guardado."));
    EXPECT_EQ(QuantosDist(), pedidos);
    EXPECT_EQ(ConfereDistribuicao(pedidosDist.last()), QString());
}

// --- o controlador da tela 47, com a ponte de verdade e os diálogos roteirizados

class DistribuicaoControle : public DistribuicaoPonte {
protected:
    void SetUp() override
    {
        DistribuicaoPonte::SetUp();
        Dox = dox;
    }
    void TearDown() override
    {
        Dox.reset();
        DistribuicaoPonte::TearDown();
    }
    std::shared_ptr<IDFeController> controle = NovoDFeController();

    // Um produto com estoque 3 e venda acima do custo das notas; o id.
    int Produto()
    {
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, CUSTO, ESTOQUE, MINIMO, "
            "ATIVO, BALANCA) VALUES (1, 1, 1, 'P1', 'PRODUTO DA COMPRA', 'UN', 1000, 1, 3, 0, TRUE, FALSE)"));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM PRODUTOS")));
    }
    // Os itens da entrada vinculados ao produto, e a entrada lançada pelo
    // controlador da tela.
    void Lanca(int entrada, int produto)
    {
        banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = %1, IGNORADO = FALSE WHERE ID_ENTRADA = %2")
                          .arg(produto)
                          .arg(entrada));
        dialogos.RespondeConfirma(true);
        ASSERT_TRUE(NovoEntradaXmlController()->AdicionaEstoque(entrada))
            << qPrintable(dialogos.Avisos().join(QLatin1Char('\n')));
    }
    // A coluna SEFAZ da lista de entradas.
    QString NaLista(int entrada)
    {
        QStandardItemModel dados;
        NovoEntradaXmlModel()->getCabecalho(dados, entrada);
        for (int c = 0; c < dados.columnCount(); ++c)
            if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("SEFAZ"))
                return dados.index(0, c).data().toString();
        return QString();
    }
    int Estoque(int produto)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT CAST(ESTOQUE AS INTEGER) FROM PRODUTOS WHERE ID = %1").arg(produto)));
    }
    // A nota do fornecedor importada pelo arquivo (a confirmar); o id.
    int DoArquivo(const QString& chave)
    {
        TRetornoEntradaXml r;
        EXPECT_TRUE(NovoEntradaXmlModel()->importaXml(XmlNota(NotaDaChave(chave)), r)) << qPrintable(r.Mensagem);
        return r.ID;
    }
};

TEST_F(DistribuicaoControle, BuscarMostraOResumoOuARegraDaHora)
{
    distribuicao = [](int n, const QString&) {
        return n == 1 ? RetDist(138, 2, 2,
                                DocZip(1, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(ChaveFornecedor(1)))
                                    + DocZip(2, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(ChaveFornecedor(2))))
                      : RetDist(137, 2, 2);
    };
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(controle->Buscar());
    const QString texto = dialogos.Ultimo().Texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("2 documento(s) em 1 lote(s) — 2 novo(s).\r\n"
                                                "   Resumos: 1 · Notas completas: 1 · Eventos: 0\r\nNSU 2 de 2.")))
        << qPrintable(texto);
    // A fila ficou em dia: a regra da hora aparece, e a próxima busca não sai.
    EXPECT_TRUE(texto.contains(QStringLiteral("Fila em dia. A SEFAZ só aceita a próxima consulta às ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RESUMO não tem itens.")));
    dialogos.Limpa();
    EXPECT_FALSE(controle->Buscar());
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("A SEFAZ limita a distribuição")));
    EXPECT_EQ(QuantosDist(), 1);
}

// A SEFAZ que demora a responder não prende a janela: a busca roda fora da
// thread da janela, com a caixa de espera dizendo o que está acontecendo, e o
// resumo aparece no fim.
TEST_F(DistribuicaoControle, SefazQueDemoraNaoPrendeAJanela)
{
    // A janela que espera, como a principal se registra.
    QWidget janela;
    janela.show();
    QApplication::setActiveWindow(&janela);
    RegistraEsperaForaDaJanela(&janela);
    struct TRetira {
        ~TRetira() { DefineEsperaForaDaJanela(nullptr); }
    } retira;
    TRespostaPresa presa;
    distribuicao = [&presa](int, const QString&) {
        presa.Espera();
        return RetDist(137, 0, 0);
    };
    dialogos.RespondeConfirma(true);
    const TJanelaNaEspera visto = FazComRespostaPresa(presa, [&] { controle->Buscar(); });
    EXPECT_TRUE(EsperouNaCaixa(visto, QStringLiteral("Buscando os documentos na SEFAZ...")));
    EXPECT_EQ(dialogos.Pendentes(), 0);
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("0 documento(s) em 1 lote(s)")))
        << qPrintable(dialogos.Ultimo().Texto);
}

TEST_F(DistribuicaoControle, ManifestarVariasComUmaJaConfirmada)
{
    const int a = Nota(ChaveFornecedor(11), 1, 0);
    const int b = Nota(ChaveFornecedor(12), 1, 200);
    const int c = Nota(ChaveFornecedor(13), 1, 0);
    // Depois da ciência o XML completo ainda não existe (137).
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(controle->Manifestar({QString::number(a), QString::number(b), QString::number(c)}, 210));
    const QString texto = dialogos.Ultimo().Texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("2 manifestado(s), 1 com falha de 3 documento(s).\r\n\r\n"
                                                "FALHOU  DISTRIBUIDORA: Este documento já tem manifestação "
                                                "definitiva registrada.")))
        << qPrintable(texto);
    EXPECT_TRUE(texto.contains(QStringLiteral("As demais ainda estão como resumo")));
    EXPECT_EQ(pedidosManif.size(), 2);

    // Rejeitar pede o motivo antes; cancelado, nada mais é perguntado.
    dialogos.Limpa();
    dialogos.Cancela(TTipoDialogo::InputMemo);
    EXPECT_FALSE(controle->Manifestar({QString::number(c)}, 220));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(pedidosManif.size(), 2);

    dialogos.Limpa();
    EXPECT_FALSE(controle->Manifestar({}, 210));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Selecione ao menos um documento.")});
}

TEST_F(DistribuicaoControle, BaixarXMLPulaOQueNaoEspera)
{
    const int semManif = Nota(ChaveFornecedor(21), 1, 0);
    const int cancelada = Nota(ChaveFornecedor(22), 1, 210, 3);
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(controle->BaixarXML({QString::number(semManif), QString::number(cancelada)}));
    EXPECT_EQ(dialogos.Avisos().value(0),
              QStringLiteral("Nenhum dos documentos selecionados está esperando o XML completo.\r\n"
                             "O XML só é pedido para nota com Ciência ou Confirmação que ainda está como resumo."));
    EXPECT_EQ(QuantosDist(), 0);
}

TEST_F(DistribuicaoControle, ImportarRecusasEPorChave)
{
    const int resumo = Nota(ChaveFornecedor(31), 1, 210);
    const int cancelada = Nota(ChaveFornecedor(32), 2, 210, 3);
    ASSERT_TRUE(NovoDFeModel()->adicionaRecusado(55, 77, QStringLiteral("o documento não é base64 válido"), QString()));
    const int recusado = int(banco.Inteiro(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 77")));
    const struct {
        int id;
        const char* aviso;
    } casos[] = {
        {0, "Selecione um documento."},
        {999999, "Documento não encontrado."},
        {resumo, "Esta linha ainda é um RESUMO"},
        {cancelada, "Esta nota está CANCELADA na SEFAZ — a mercadoria dela não é sua."},
        {recusado, "Este documento foi RECUSADO na conferência (o documento não é base64 válido)"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_FALSE(controle->Importar(c.id)) << c.aviso;
        EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QString::fromUtf8(c.aviso)))
            << c.aviso << ": " << qPrintable(dialogos.Avisos().value(0));
    }
    // O DANFE e o Exportar do recusado dizem que ele foi recusado (a Ciência
    // não cabe nele), e não o caminho do resumo.
    const struct {
        const char* acao;
        std::function<void()> faz;
    } acoes[] = {{"imprimir", [&] { controle->ImprimirDanfe(recusado); }},
                 {"exportar", [&] { EXPECT_FALSE(controle->Exportar(recusado)); }}};
    for (const auto& a : acoes) {
        dialogos.Limpa();
        a.faz();
        EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(
            QStringLiteral("Este documento foi RECUSADO na conferência (o documento não é base64 válido): não há nota "
                           "nele para %1.")
                .arg(QLatin1String(a.acao))))
            << qPrintable(dialogos.Avisos().value(0));
        EXPECT_FALSE(dialogos.Avisos().value(0).contains(QStringLiteral("Ciência"))) << a.acao;
    }

    // Pela chave: a que já está na lista é posicionada, não repetida.
    dialogos.Limpa();
    dialogos.RespondeTexto(ChaveFornecedor(31));
    int id = 0;
    EXPECT_TRUE(controle->AdicionarPorChave(id));
    EXPECT_EQ(id, resumo);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Esta chave já estava na lista — a linha dela foi "
                                                           "posicionada na grade.")});
    dialogos.RespondeTexto(QStringLiteral("NFe") + ChaveFornecedor(33));
    EXPECT_TRUE(controle->AdicionarPorChave(id));
    EXPECT_GT(id, cancelada);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT NSU FROM DFE WHERE ID = %1").arg(id)), -1);
    dialogos.RespondeTexto(QStringLiteral("1234"));
    EXPECT_FALSE(controle->AdicionarPorChave(id));
    EXPECT_EQ(dialogos.Avisos().last(), QStringLiteral("Chave de acesso inválida."));
}

// Cada documento da fila passa pelo caminho dos arquivos de fora antes de
// ser guardado: o schema oficial da forma dele, a assinatura da nota (do
// fornecedor) e a do evento (do autor). O resumo não tem assinatura no
// schema e vale como a palavra da SEFAZ pela distribuição. O que não passa
// fica de fora, com o NSU e o motivo, e a fila segue.
TEST_F(DistribuicaoPonte, DocumentosDaFilaPeloCaminhoDosArquivosDeFora)
{
    const QString outro = CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=FORNECEDOR:45997418000153"));
    ASSERT_FALSE(outro.isEmpty());
    struct TCaso {
        const char* caso;
        QString schema, documento;
        int tipo; // 0: recusado
        QString motivo;
    };
    QString alterada = ProcNFe(ChaveFornecedor(43));
    alterada.replace(QStringLiteral("<vNF>105.00</vNF>"), QStringLiteral("<vNF>98765.43</vNF>"));
    QString foraDoSchema = ResNFe(ChaveFornecedor(46));
    foraDoSchema.replace(QStringLiteral("<cSitNFe>"), QStringLiteral("<obs>guardado</obs><cSitNFe>"));
    TEventoProcessadoTeste cancelamento;
    cancelamento.Sufixo = QStringLiteral("NFe");
    cancelamento.Chave = ChaveFornecedor(41);
    cancelamento.PFX = EmpresaDeTeste(QStringLiteral("45997418000153"));
    const QString evento = cancelamento.Xml();
    ASSERT_FALSE(evento.isEmpty());
    // o cancelamento assinado por quem não é o emitente da nota (a própria
    // loja, destinatária): a assinatura é do autor, mas só o emitente cancela
    TEventoProcessadoTeste alheio;
    alheio.Sufixo = QStringLiteral("NFe");
    alheio.Chave = ChaveFornecedor(40);
    alheio.Autor = TCertificadosTeste::CNPJEmpresa();
    const QString eventoAlheio = alheio.Xml();
    ASSERT_FALSE(eventoAlheio.isEmpty());
    QString eventoAlterado = evento;
    eventoAlterado.replace(QStringLiteral("Erro na digitacao do documento"), QStringLiteral("Erro forjado no documento"));
    const QString procNFe = QStringLiteral("procNFe_v4.00.xsd"), resNFe = QStringLiteral("resNFe_v1.01.xsd"),
                  procEvento = QStringLiteral("procEventoNFe_v1.00.xsd");
    const std::vector<TCaso> casos = {
        {"resumo verdadeiro", resNFe, ResNFe(ChaveFornecedor(40)), 1, {}},
        {"nota completa assinada pelo fornecedor", procNFe, ProcNFe(ChaveFornecedor(41)), 2, {}},
        {"nota feita à mão, sem assinatura, dizendo cStat 100", procNFe,
         XmlNotaSemAssinatura(NotaDaChave(ChaveFornecedor(42))).mid(38), 0, QStringLiteral("não segue o schema oficial de <nfeProc>")},
        {"nota alterada depois de assinada", procNFe, alterada, 0, QStringLiteral("a assinatura do documento não confere")},
        {"nota assinada por quem não é o fornecedor", procNFe,
         AssinaDeVerdade(XmlNotaSemAssinatura(NotaDaChave(ChaveFornecedor(44))), QStringLiteral("NFe"),
                         QStringLiteral("infNFe"), outro)
             .mid(38),
         0, QStringLiteral("não foi assinado pelo emitente")},
        {"evento de cancelamento assinado pelo emitente", procEvento, evento.mid(evento.indexOf(QLatin1Char('<'))), 4, {}},
        {"resumo fora do schema", resNFe, foraDoSchema, 0, QStringLiteral("não segue o schema oficial de <resNFe>")},
        {"evento alterado depois de assinado", procEvento, eventoAlterado, 0,
         QStringLiteral("a assinatura do evento não confere")},
        {"cancelamento assinado por quem não é o emitente", procEvento,
         eventoAlheio.mid(eventoAlheio.indexOf(QLatin1Char('<'))), 0,
         QStringLiteral("o cancelamento não é do emitente da nota")},
    };
    distribuicao = [&casos](int, const QString&) {
        QString lote;
        for (size_t i = 0; i < casos.size(); ++i) lote += DocZip(qint64(i) + 1, casos[i].schema, casos[i].documento);
        return RetDist(138, qint64(casos.size()), qint64(casos.size()), lote);
    };
    TRetornoDFe r;
    EXPECT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    EXPECT_EQ(r.Documentos, int(casos.size()));
    int aceitos = 0;
    for (size_t i = 0; i < casos.size(); ++i) {
        const TCaso& c = casos[i];
        SCOPED_TRACE(c.caso);
        const qint64 nsu = qint64(i) + 1;
        const QString linha = r.Mensagem.split(QStringLiteral("\r\n")).filter(QStringLiteral("NSU %1:").arg(nsu)).value(0);
        if (c.tipo == 0) {
            // guardado só como recusado: sem chave, sem situação, com o motivo
            EXPECT_EQ(Texto(QStringLiteral("SELECT TIPO || '/' || COALESCE(CHAVE, '-') || '/' || "
                                           "COALESCE(SITUACAO, 0) FROM DFE WHERE NSU = %1")
                                .arg(nsu)),
                      QStringLiteral("5/-/0"));
            EXPECT_TRUE(Texto(QStringLiteral("SELECT MOTIVO_RECUSA FROM DFE WHERE NSU = %1").arg(nsu)).contains(c.motivo));
            EXPECT_TRUE(linha.contains(c.motivo)) << qPrintable(r.Mensagem);
        } else {
            ++aceitos;
            EXPECT_TRUE(linha.isEmpty()) << qPrintable(linha);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT TIPO FROM DFE WHERE NSU = %1").arg(nsu)), c.tipo);
        }
    }
    EXPECT_EQ(r.Novos, aceitos);
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("%1 documento(s) RECUSADO(S):").arg(int(casos.size()) - aceitos)))
        << qPrintable(r.Mensagem);
    // a nota completa verdadeira: os dados lidos da árvore conferida, e o
    // cancelamento verdadeiro a marca cancelada
    EXPECT_EQ(Texto(QStringLiteral("SELECT CNPJ_EMIT || '/' || RAZAO_EMIT || '/' || NPROT || '/' || "
                                         "CAST(VNF AS NUMERIC(15,2)) FROM DFE WHERE NSU = 2")),
              QStringLiteral("45997418000153/DISTRIBUIDORA EXEMPLO LTDA/135260000012345/105.00"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM DFE WHERE NSU = 2")), 3);
    // o de outro autor não cancela a nota dele
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM DFE WHERE NSU = 1")), 1);
    // a fila seguiu até o fim: nada fica para trás por causa dos recusados
    EXPECT_EQ(r.UltNSU, qint64(casos.size()));
}

// A nota de compra entra pelo caminho do arquivo: a do fornecedor com o
// protocolo sem assinatura fica A CONFIRMAR, e a consulta pela chave decide;
// a que veio da distribuição (a SEFAZ a entregou) entra confirmada.
TEST_F(DistribuicaoControle, CompraAConfirmarEAConsultaPelaChave)
{
    // pela distribuição: entra confirmada
    distribuicao = [](int, const QString&) {
        return RetDist(138, 1, 1, DocZip(1, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(ChaveFornecedor(60))));
    };
    TRetornoDFe r;
    ASSERT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    const int daFila = int(banco.Inteiro(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 1")));
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(controle->Importar(daFila)) << qPrintable(dialogos.Avisos().join(QLatin1Char('\n')));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CSTAT || '/' || NPROT FROM ENTRADA_XML WHERE CHAVE = '%1'")
                              .arg(ChaveFornecedor(60))),
              QStringLiteral("100/135260000012345"));
    EXPECT_FALSE(dialogos.Dialogos().last().Texto.contains(QStringLiteral("AINDA NÃO ESTÁ CONFIRMADA")));

    // pelo arquivo do fornecedor: a confirmar
    const QString chave = ChaveFornecedor(61);
    TRetornoEntradaXml importada;
    ASSERT_TRUE(NovoEntradaXmlModel()->importaXml(XmlNota(NotaDaChave(chave)), importada)) << qPrintable(importada.Mensagem);
    EXPECT_FALSE(importada.Confirmada);
    const int id = importada.ID;
    const QString digest = Texto(QStringLiteral("SELECT DIGVAL FROM ENTRADA_XML WHERE ID = %1").arg(id));
    ASSERT_FALSE(digest.isEmpty());
    auto situacao = [this, id] {
        return Texto(QStringLiteral("SELECT COALESCE(CAST(CSTAT AS VARCHAR(5)), '-') || '/' || COALESCE(NPROT, '-') "
                                          "FROM ENTRADA_XML WHERE ID = %1")
                               .arg(id));
    };
    EXPECT_EQ(situacao(), QStringLiteral("-/-"));
    const struct {
        const char* caso;
        int cStat;
        QString digVal;
        bool mudou;
        QString situacao, texto;
    } casos[] = {
        {"a SEFAZ não tem a nota", 217, {}, false, QStringLiteral("-/-"), QStringLiteral("continua A CONFIRMAR")},
        {"a SEFAZ autorizou outro conteúdo", 100, QStringLiteral("b3V0cm8gZGlnZXN0"), true, QStringLiteral("-/-"),
         QStringLiteral("a SEFAZ autorizou OUTRO conteúdo com esta chave")},
        {"a SEFAZ autorizou esta versão", 100, digest, true, QStringLiteral("100/135260000000777"),
         QStringLiteral("Confirmada: a SEFAZ autorizou esta nota")},
        {"a SEFAZ não tem a nota autorizada", 217, {}, false, QStringLiteral("100/135260000000777"),
         QStringLiteral("continua AUTORIZADA")},
        {"depois, cancelada", 101, {}, true, QStringLiteral("101/135260000000777"),
         QStringLiteral("A nota está CANCELADA na SEFAZ")},
        // a resposta atrasada que ainda diz autorizada não desfaz o cancelamento
        {"depois, autorizada de novo", 100, digest, true, QStringLiteral("101/135260000000777"),
         QStringLiteral("continua CANCELADA")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        sefaz.consultaPorChave = [&c](const QString& pedida) { return Soap(RetConsSit(pedida, c.cStat, c.digVal)); };
        dialogos.Limpa();
        EXPECT_EQ(NovoEntradaXmlController()->ConsultaSefaz(id), c.mudou);
        EXPECT_EQ(sefaz.chaveConsultada, chave);
        EXPECT_EQ(situacao(), c.situacao);
        const QString texto = dialogos.Dialogos().value(0).Texto;
        EXPECT_TRUE(texto.contains(c.texto)) << qPrintable(texto);
    }
    // cancelada na SEFAZ: não dá entrada no estoque
    dialogos.Limpa();
    EXPECT_FALSE(NovoEntradaXmlModel()->adicionaEstoque(id));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("A SEFAZ diz que esta nota está CANCELADA")))
        << qPrintable(dialogos.Avisos().value(0));
}

// O cancelamento que a distribuição entrega (assinado pelo emitente) chega à
// compra: a lançada e a não lançada ficam "Cancelada" na lista, a não lançada
// não vai mais ao estoque, e a lançada é dita na hora e a cada partida, com o
// estorno como caminho. A autorização fica; o cancelamento vai à parte.
TEST_F(DistribuicaoControle, CompraCanceladaPelaDistribuicaoNaoVaiAoEstoque)
{
    const QString lancada = ChaveFornecedor(70), aLancar = ChaveFornecedor(71);
    // a primeira chega pela distribuição (autorizada) e é lançada no estoque
    distribuicao = [&](int, const QString&) {
        return RetDist(138, 1, 1, DocZip(1, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(lancada)));
    };
    TRetornoDFe r;
    ASSERT_TRUE(dox->ConsultaDistribuicao(r)) << qPrintable(r.Mensagem);
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(controle->Importar(int(banco.Inteiro(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 1")))));
    const int idLancada = int(banco.Inteiro(QStringLiteral("SELECT ID FROM ENTRADA_XML WHERE CHAVE = '%1'").arg(lancada)));
    const int idALancar = DoArquivo(aLancar);
    const int produto = Produto();
    Lanca(idLancada, produto);
    EXPECT_EQ(Estoque(produto), 4);
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = %1 WHERE ID_ENTRADA = %2")
                      .arg(produto)
                      .arg(idALancar));

    // depois, o emitente cancela as duas, e a distribuição entrega
    const QString procEvento = QStringLiteral("procEventoNFe_v1.00.xsd");
    const QString lote =
        DocZip(2, procEvento, CancelamentoDoEmitente(lancada)) + DocZip(3, procEvento, CancelamentoDoEmitente(aLancar));
    ASSERT_FALSE(lote.isEmpty());
    distribuicao = [&lote](int, const QString&) { return RetDist(138, 3, 3, lote); };
    EstadoNSU(138, 1, 1, 61);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(controle->Buscar());
    const QString naHora = dialogos.Ultimo().Texto;
    EXPECT_TRUE(naHora.contains(QStringLiteral("1 nota de compra que já deu entrada no estoque não vale mais na SEFAZ")))
        << qPrintable(naHora);
    EXPECT_TRUE(naHora.contains(QStringLiteral("Entrada nº %1 — nota 70").arg(idLancada))) << qPrintable(naHora);
    EXPECT_TRUE(naHora.contains(QStringLiteral("F8 - Estornar"))) << qPrintable(naHora);
    EXPECT_FALSE(naHora.contains(QStringLiteral("Entrada nº %1 ").arg(idALancar))) << qPrintable(naHora);

    for (const int id : {idLancada, idALancar}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(NaLista(id), QStringLiteral("Cancelada"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT CSTAT || '/' || NPROT_CANCELAMENTO FROM ENTRADA_XML WHERE ID = %1").arg(id)),
                  QStringLiteral("101/935260000000777"));
    }
    // a autorização da que veio autorizada fica
    EXPECT_EQ(Texto(QStringLiteral("SELECT NPROT FROM ENTRADA_XML WHERE ID = %1").arg(idLancada)),
              QStringLiteral("135260000012345"));

    // a não lançada não vai ao estoque
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoEntradaXmlController()->AdicionaEstoque(idALancar));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("A SEFAZ diz que esta nota está CANCELADA")))
        << qPrintable(dialogos.Avisos().join(QLatin1Char('\n')));
    EXPECT_EQ(Estoque(produto), 4);
    // nem uma nova importação do mesmo XML
    const QString idDeNovo = QString::number(idALancar);
    banco.Executa(QStringLiteral("DELETE FROM ENTRADA_XML WHERE ID = %1").arg(idDeNovo));
    TRetornoEntradaXml outra;
    EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(XmlNota(NotaDaChave(aLancar)), outra));
    EXPECT_TRUE(outra.Mensagem.startsWith(QStringLiteral("Esta nota está CANCELADA na SEFAZ"))) << qPrintable(outra.Mensagem);

    // a partida seguinte diz o mesmo, até o estorno pelo caminho do programa
    EXPECT_TRUE(EntradaXml::AvisoNoEstoqueSemValer().contains(QStringLiteral("Entrada nº %1").arg(idLancada)));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoEntradaXmlController()->EstornaEstoque(idLancada));
    EXPECT_EQ(Estoque(produto), 3);
    EXPECT_TRUE(EntradaXml::AvisoNoEstoqueSemValer().isEmpty());
}

// A chave que a SEFAZ deu como cancelada (o resumo com cSitNFe 3, o evento de
// cancelamento do emitente) fica cancelada em qualquer ordem dos fatos, no
// mesmo lote ou em lotes seguidos, também quando a nota completa chega depois
// ou a chave é digitada depois: a lista diz "Cancelada" e não "A importar", o
// Importar da lista e o arquivo do fornecedor recusam, e o estoque não muda.
TEST_F(DistribuicaoControle, ChaveCanceladaEmQualquerOrdemNaoVaiAoEstoque)
{
    // Cada lote é uma lista de passos: R3 resumo cancelado, R1 resumo
    // autorizado, N nota completa, C evento de cancelamento; K é a chave
    // digitada na tela (F5), fora da fila.
    const struct {
        const char* caso;
        QList<QStringList> lotes;
    } casos[] = {
        {"resumo cancelado e nota, um lote", {{"R3", "N"}}},
        {"nota e resumo cancelado, um lote", {{"N", "R3"}}},
        {"resumo cancelado, depois a nota", {{"R3"}, {"N"}}},
        {"nota, depois o resumo cancelado", {{"N"}, {"R3"}}},
        {"cancelamento e nota, um lote", {{"C", "N"}}},
        {"cancelamento, depois a nota", {{"C"}, {"N"}}},
        {"resumo, cancelamento, nota", {{"R1"}, {"C"}, {"N"}}},
        {"cancelamento, chave digitada, nota", {{"C"}, {"K"}, {"N"}}},
    };
    const int produto = Produto();
    qint64 nsu = 100;
    int n = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString chave = ChaveFornecedor(++n);
        for (const QStringList& passos : c.lotes) {
            if (passos == QStringList{QStringLiteral("K")}) {
                dialogos.Limpa();
                dialogos.RespondeTexto(chave);
                int id = 0;
                EXPECT_TRUE(controle->AdicionarPorChave(id));
                continue;
            }
            QString lote;
            for (const QString& p : passos) {
                ++nsu;
                if (p == QLatin1String("R3") || p == QLatin1String("R1"))
                    lote += DocZip(nsu, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(chave, p == QLatin1String("R3") ? 3 : 1));
                else if (p == QLatin1String("N"))
                    lote += DocZip(nsu, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(chave));
                else
                    lote += DocZip(nsu, QStringLiteral("procEventoNFe_v1.00.xsd"), CancelamentoDoEmitente(chave));
            }
            distribuicao = [lote, nsu](int, const QString&) { return RetDist(138, nsu, nsu, lote); };
            EstadoNSU(138, nsu - passos.size(), nsu - passos.size(), 61);
            dialogos.Limpa();
            dialogos.RespondeConfirma(true);
            controle->Buscar();
        }
        // A lista diz o que a importação fará.
        QStandardItemModel lista;
        NovoDFeModel()->get(lista, 0, QDate(2000, 1, 1), QDate(2100, 12, 31), chave);
        ASSERT_EQ(lista.rowCount(), 1);
        const auto coluna = [&lista](const char* nome) {
            for (int col = 0; col < lista.columnCount(); ++col)
                if (lista.headerData(col, Qt::Horizontal).toString() == QLatin1String(nome))
                    return lista.index(0, col).data().toString();
            return QString();
        };
        EXPECT_EQ(coluna("SITUACAO_DESCR"), QStringLiteral("Cancelada"));
        EXPECT_NE(coluna("ESTOQUE_DESCR"), QStringLiteral("A importar"));
        // O Importar da lista e o arquivo do fornecedor recusam.
        dialogos.Limpa();
        dialogos.RespondeConfirma(true);
        EXPECT_FALSE(controle->Importar(coluna("ID").toInt()));
        TRetornoEntradaXml r;
        EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(XmlNota(NotaDaChave(chave)), r));
        EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("CANCELADA"))) << qPrintable(r.Mensagem);
        // O estoque depois: a entrada que tivesse entrado seria lançada aqui.
        const int entrada =
            int(banco.Inteiro(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM ENTRADA_XML WHERE CHAVE = '%1'").arg(chave)));
        if (entrada > 0) {
            banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = %1 WHERE ID_ENTRADA = %2")
                              .arg(produto)
                              .arg(entrada));
            dialogos.Limpa();
            dialogos.RespondeConfirma(true);
            NovoEntradaXmlController()->AdicionaEstoque(entrada);
        }
        EXPECT_EQ(entrada, 0);
        EXPECT_EQ(Estoque(produto), 3);
    }

    // A nota lançada no estoque antes do resumo cancelado: o resumo que chega
    // depois a marca, e ela é dita na hora, na lista e na partida.
    const QString lancada = ChaveFornecedor(++n);
    distribuicao = [&](int, const QString&) {
        return RetDist(138, nsu + 1, nsu + 1, DocZip(nsu + 1, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(lancada)));
    };
    EstadoNSU(138, nsu, nsu, 61);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(controle->Buscar());
    ++nsu;
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(controle->Importar(
        int(banco.Inteiro(QStringLiteral("SELECT ID FROM DFE WHERE CHAVE = '%1' AND TIPO = 2").arg(lancada)))));
    const int idLancada =
        int(banco.Inteiro(QStringLiteral("SELECT ID FROM ENTRADA_XML WHERE CHAVE = '%1'").arg(lancada)));
    Lanca(idLancada, produto);
    EXPECT_EQ(Estoque(produto), 4);
    distribuicao = [&](int, const QString&) {
        return RetDist(138, nsu + 1, nsu + 1, DocZip(nsu + 1, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(lancada, 3)));
    };
    EstadoNSU(138, nsu, nsu, 61);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(controle->Buscar());
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("Entrada nº %1 — nota %2").arg(idLancada).arg(n)))
        << qPrintable(dialogos.Ultimo().Texto);
    EXPECT_EQ(NaLista(idLancada), QStringLiteral("Cancelada"));
    EXPECT_TRUE(EntradaXml::AvisoNoEstoqueSemValer().contains(QStringLiteral("Entrada nº %1").arg(idLancada)));
}

// A consulta (F6) segue a palavra da SEFAZ: outro conteúdo autorizado marca
// a entrada, que não vai ao estoque (e a lançada é dita com o estorno); a
// nota cancelada guarda o protocolo do cancelamento à parte do da
// autorização.
TEST_F(DistribuicaoControle, ConsultaMarcaOutroConteudoEOCancelamentoAParte)
{
    const QString outroDigest = QStringLiteral("b3V0cm8gZGlnZXN0");
    const int aLancar = DoArquivo(ChaveFornecedor(80));
    const int lancada = DoArquivo(ChaveFornecedor(81));
    const int produto = Produto();
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = %1 WHERE ID_ENTRADA = %2").arg(produto).arg(aLancar));
    Lanca(lancada, produto);
    EXPECT_EQ(Estoque(produto), 4);

    sefaz.consultaPorChave = [&](const QString& pedida) { return Soap(RetConsSit(pedida, 100, outroDigest)); };
    for (const int id : {aLancar, lancada}) {
        dialogos.Limpa();
        EXPECT_TRUE(NovoEntradaXmlController()->ConsultaSefaz(id));
        EXPECT_EQ(NaLista(id), QStringLiteral("Outro conteúdo"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(CSTAT, 0) || '/' || COALESCE(NPROT, '-') FROM ENTRADA_XML "
                                       "WHERE ID = %1")
                            .arg(id)),
                  QStringLiteral("0/-"));
    }
    const QString dito = dialogos.Dialogos().value(0).Texto;
    EXPECT_TRUE(dito.contains(QStringLiteral("JÁ deu entrada no estoque"))) << qPrintable(dito);
    EXPECT_TRUE(dito.contains(QStringLiteral("F8 - Estornar"))) << qPrintable(dito);
    EXPECT_TRUE(EntradaXml::AvisoNoEstoqueSemValer().contains(QStringLiteral("autorizada com OUTRO conteúdo")));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoEntradaXmlController()->AdicionaEstoque(aLancar));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("A SEFAZ autorizou OUTRO conteúdo")))
        << qPrintable(dialogos.Avisos().join(QLatin1Char('\n')));
    EXPECT_EQ(Estoque(produto), 4);

    // autorizada esta versão, e depois cancelada: a resposta traz o protocolo
    // de autorização e o evento do cancelamento
    const int cancelada = DoArquivo(ChaveFornecedor(82));
    const QString digest = Texto(QStringLiteral("SELECT DIGVAL FROM ENTRADA_XML WHERE ID = %1").arg(cancelada));
    sefaz.consultaPorChave = [&](const QString& pedida) { return Soap(RetConsSit(pedida, 100, digest)); };
    EXPECT_TRUE(NovoEntradaXmlController()->ConsultaSefaz(cancelada));
    sefaz.consultaPorChave = [&](const QString& pedida) {
        QString xml = RetConsSit(pedida, 100, digest);
        xml.replace(QStringLiteral("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>"),
                    QStringLiteral("<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>"));
        xml.replace(QStringLiteral("</retConsSitNFe>"),
                    QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111%1"
                                   "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>45997418000153</CNPJ><chNFe>%1"
                                   "</chNFe><dhEvento>2026-12-14T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                                   "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                                   "<descEvento>Cancelamento</descEvento><nProt>135260000000777</nProt><xJust>Erro na "
                                   "digitacao da nota</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\">"
                                   "<infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135"
                                   "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe>"
                                   "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
                                   "2026-12-14T10:00:05-03:00</dhRegEvento><nProt>135260000000999</nProt></infEvento>"
                                   "</retEvento></procEventoNFe></retConsSitNFe>")
                        .arg(pedida));
        return Soap(xml);
    };
    dialogos.Limpa();
    EXPECT_TRUE(NovoEntradaXmlController()->ConsultaSefaz(cancelada));
    EXPECT_EQ(NaLista(cancelada), QStringLiteral("Cancelada"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CSTAT || '/' || NPROT || '/' || NPROT_CANCELAMENTO FROM ENTRADA_XML WHERE ID = %1")
                        .arg(cancelada)),
              QStringLiteral("101/135260000000777/135260000000999"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT EXTRACT(DAY FROM DATA_AUTORIZACAO) || '/' || EXTRACT(DAY FROM DATA_CANCELAMENTO) "
                                   "FROM ENTRADA_XML WHERE ID = %1")
                        .arg(cancelada)),
              QStringLiteral("13/14"));
}

// A consulta da lista de compras (F6) com a SEFAZ que demora não prende a
// janela: roda fora da thread dela, com a caixa de espera à vista.
TEST_F(DistribuicaoControle, ConsultaDaCompraComSefazQueDemoraNaoPrendeAJanela)
{
    const int id = DoArquivo(ChaveFornecedor(90));
    QWidget janela;
    janela.show();
    QApplication::setActiveWindow(&janela);
    RegistraEsperaForaDaJanela(&janela);
    struct TRetira {
        ~TRetira() { DefineEsperaForaDaJanela(nullptr); }
    } retira;
    TRespostaPresa presa;
    sefaz.consultaPorChave = [&presa](const QString& pedida) {
        presa.Espera();
        return Soap(RetConsSit(pedida, 217, QString()));
    };
    const TJanelaNaEspera visto = FazComRespostaPresa(presa, [&] { NovoEntradaXmlController()->ConsultaSefaz(id); });
    EXPECT_TRUE(EsperouNaCaixa(visto, QStringLiteral("Consultando a nota na SEFAZ...")));
    EXPECT_EQ(dialogos.Pendentes(), 0);
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("continua A CONFIRMAR"))) << qPrintable(dialogos.Ultimo().Texto);
}

}  // namespace distribuicao_ponte_test
