// Consulta, cancelamento, inutilização, carta de correção, gerador de chaves,
// documentos de eventos e exportações da ponte, contra a autorizadora falsa
// em 127.0.0.1 (a NF autorizada de partida sai de uma transmissão de verdade).
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/documento/importa_proprio.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/model.nf_ref.h"
#include "platform/RelatorioBandas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <thread>

namespace eventos_nf_test {

using namespace SefazFalsa;

namespace {

const QString Chave44 = QStringLiteral("(\\d{44})");

// Returns the text of the first element with that name, or an empty string when there is none. The
// pattern takes a bare opening tag and text without child elements, so an element with attributes
// or nested tags is not found. Callers that convert the result, as RetEventos does with toInt, get
// 0 for a missing tag.
QString Tag(const QString& texto, const QString& nome)
{
    // The one argument fills both %1 markers, so "serie" gives a pattern that opens and closes
    // with the same name.
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(texto).captured(1);
}

// procEventoNFe como a SEFAZ devolve na consulta.
QString ProcEvento(const QString& chave, const QString& tpEvento, int seq, const QString& detalhe, int cStat = 135)
{
    // The id is "ID", the event type, the 44-digit key and the sequence padded to two digits, so
    // type 110111 with sequence 1 ends in "01". EventoExportadoComNomesSoDeLetrasEDigitos rebuilds
    // this exact string to replace it, so both places must change together.
    const QString id = QStringLiteral("ID%1%2%3").arg(tpEvento, chave).arg(seq, 2, 10, QLatin1Char('0'));
    // Every arg call here binds to the literal just before it, not to the whole sum, because a
    // member call is resolved before the plus. That keeps chave and detalhe out of the marker
    // replacement. The protocol ends in the sequence padded to four digits: sequence 2 gives
    // 135260000000002, the value the cancelled-note test looks for.
    return QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"") + id +
           QStringLiteral("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + chave +
           QStringLiteral("</chNFe><dhEvento>2026-12-13T10:00:00-03:00</dhEvento><tpEvento>") + tpEvento +
           QStringLiteral("</tpEvento><nSeqEvento>%1</nSeqEvento><verEvento>1.00</verEvento><detEvento "
                          "versao=\"1.00\">")
               .arg(seq) +
           detalhe +
           QStringLiteral("</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                          "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>Evento registrado e "
                          "vinculado a NF-e</xMotivo><chNFe>")
               .arg(cStat) +
           chave + QStringLiteral("</chNFe><tpEvento>") + tpEvento +
           QStringLiteral("</tpEvento><nSeqEvento>%1</nSeqEvento><dhRegEvento>2026-12-13T10:00:05-03:00"
                          "</dhRegEvento><nProt>13526000000%2</nProt></infEvento></retEvento></procEventoNFe>")
               .arg(seq)
               .arg(seq, 4, 10, QLatin1Char('0'));
}

// The sequence goes into the text so that two letters of the same note carry different contents.
QString Correcao(int seq)
{
    return QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao numero %1 do texto</xCorrecao>"
                          "<xCondUso>A Carta de Correcao e disciplinada</xCondUso>")
        .arg(seq);
}

// An empty digest leaves the protocol block out, which is how a test says the key is not
// authorised. When the block is present its status is fixed at 100, whatever cStat the reply has,
// so a cancelled note can answer 101 and still bring its authorisation. The events follow the
// protocol, already serialised by the caller.
QString RetConsSitCom(const QString& chave, int cStat, const QString& motivo, const QString& digest,
                      const QString& eventos = QString())
{
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2026-12-13T09:40:00-03:00</dhRecbto><chNFe>")
               .arg(cStat)
               .arg(motivo) +
           chave + QStringLiteral("</chNFe>") +
           (digest.isEmpty() ? QString()
                             : ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), digest,
                                       QStringLiteral("135260000000777"))) +
           eventos + QStringLiteral("</retConsSitNFe>");
}

// Resposta do lote de eventos: o resultado de cada evento do pedido, com o
// cStat que o teste escolhe pela sequência.
TRespostaHttps RetEventos(const QString& pedido, const std::function<int(int seq)>& cStat,
                          const QString& seqNaResposta = QString())
{
    // Key, type and sequence are echoed from the request, because the bridge registers a result
    // only when it belongs to the event it sent. seqNaResposta breaks that match on purpose,
    // answering for another sequence while the rest stays right.
    const QString chave = Tag(pedido, QStringLiteral("chNFe"));
    const QString tp = Tag(pedido, QStringLiteral("tpEvento"));
    const int seq = Tag(pedido, QStringLiteral("nSeqEvento")).toInt();
    const int c = cStat(seq);
    // The batch status is fixed at 128 and only the status of the event varies, so a message
    // starting with 128 shows that no result for the event was accepted. A protocol is added just
    // for 135 and 136, with the sequence in two digits: sequence 1 gives 135260000009901. A status
    // without its own text, such as 573, falls into the duplicate-event reason.
    return Soap(QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1"
                               "</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
                               "<xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                               "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>%2"
                               "</xMotivo><chNFe>")
                    .arg(c)
                    .arg(c == 135   ? QStringLiteral("Evento registrado e vinculado a NF-e")
                         : c == 136 ? QStringLiteral("Evento registrado, mas não vinculado a NF-e")
                         : c == 501 ? QStringLiteral("Rejeição: Prazo de Cancelamento superior ao previsto na Legislação")
                                    : QStringLiteral("Rejeição: Duplicidade de evento")) +
                chave + QStringLiteral("</chNFe><tpEvento>") + tp + QStringLiteral("</tpEvento><nSeqEvento>") +
                (seqNaResposta.isEmpty() ? QString::number(seq) : seqNaResposta) +
                QStringLiteral("</nSeqEvento><dhRegEvento>2026-12-13T10:00:05-03:00</dhRegEvento>") +
                (c == 135 || c == 136 ? QStringLiteral("<nProt>1352600000099%1</nProt>").arg(seq, 2, 10, QLatin1Char('0'))
                                      : QString()) +
                QStringLiteral("</infEvento></retEvento></retEnvEvento>"));
}

// Echoes the requested year, issuer, model, series and range, and gives a protocol only with 102.
// Any other status gets the "already voided" reason, so the 563 case arrives with no protocol at
// all.
TRespostaHttps RetInut(const QString& pedido, int cStat)
{
    // Markers are filled from the lowest up: the status, the reason, then six request values in a
    // single call for %3 to %8, and the protocol last in %9. Inserting an argument in the middle
    // shifts all those after it.
    return Soap(QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut>"
                               "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                               "<cUF>35</cUF><ano>%3</ano><CNPJ>%4</CNPJ><mod>%5</mod><serie>%6</serie><nNFIni>%7"
                               "</nNFIni><nNFFin>%8</nNFFin><dhRecbto>2026-12-13T10:00:00-03:00</dhRecbto>%9"
                               "</infInut></retInutNFe>")
                    .arg(cStat)
                    .arg(cStat == 102 ? QStringLiteral("Inutilização de número homologado")
                                      : QStringLiteral("Rejeição: Faixa de inutilização já inutilizada anteriormente"))
                    .arg(Tag(pedido, QStringLiteral("ano")), Tag(pedido, QStringLiteral("CNPJ")),
                         Tag(pedido, QStringLiteral("mod")), Tag(pedido, QStringLiteral("serie")),
                         Tag(pedido, QStringLiteral("nNFIni")), Tag(pedido, QStringLiteral("nNFFin")))
                    .arg(cStat == 102 ? QStringLiteral("<nProt>135260000000321</nProt>") : QString()));
}

// Joins the scripted replies of the fake authoriser with helpers that read the database and the
// folder directly. The tests call the bridge through dox and then check three things apart from
// each other: what it returned, what it stored and what it actually sent.
class EventosNFTeste : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        // One authorisation is scripted here, after the base set-up. Tests such as
        // EventoDeOutraNFNaoSaiPorEsta authorise two notes without adding another, so they count
        // on this single entry answering more than one transmission.
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    }

    // NFC-e transmitida e autorizada pela autorizadora falsa.
    int Autorizada()
    {
        // The checks use EXPECT because ASSERT cannot be used in a function that returns a value.
        // The id therefore comes back even when the transmission failed, and the test goes on with
        // a note that is not authorised.
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        // Progress messages of the transmission are dropped, so what a test later finds in
        // Situacoes comes from the operation under test.
        Situacoes.clear();
        return id;
    }
    std::shared_ptr<INF> Linha(int id)
    {
        // Reads the row again on every call, which is what lets a test see changes made by the
        // bridge or by direct SQL. An object obtained earlier keeps its old values. Callers use
        // the result without testing it, so the id has to exist.
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return nf;
    }
    QString Digest()
    {
        // The digest is shared with the fake server, so it is read under the server's lock and
        // returned by value, leaving the caller with nothing that points into the shared state.
        std::lock_guard<std::mutex> g(sefaz.trava);
        return sefaz.digest;
    }
    // Linhas de NF_EVENTOS da nota: "TIPO/SEQUENCIA/CSTAT/NPROT".
    QStringList Eventos(int id)
    {
        TQuorDB db;
        // In the tests below type 1 is a cancellation, 2 a correction letter and 3 a voided
        // number. The ordering by type and sequence makes the resulting list predictable, so tests
        // may compare it whole instead of searching in it.
        db.Query.SetSQL(QStringLiteral("SELECT TIPO, SEQUENCIA, CSTAT, NPROT FROM NF_EVENTOS WHERE ID_NF = :ID "
                                       "ORDER BY TIPO, SEQUENCIA"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        QStringList l;
        while (!db.Query.Eof()) {
            // The protocol is read as text and the others as integers. A row without a protocol
            // keeps its last slash with nothing after it, as in "3/1/563/".
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(db.Query.Fields(0).AsInteger())
                     .arg(db.Query.Fields(1).AsInteger())
                     .arg(db.Query.Fields(2).AsInteger())
                     .arg(db.Query.Fields(3).AsString());
            db.Query.Next();
        }
        return l;
    }
    int IdEvento(int id, int tipo)
    {
        TQuorDB db;
        // Takes the newest event of that type, so when a test adds several of one type it gets the
        // last one inserted.
        db.Query.SetSQL(QStringLiteral("SELECT MAX(ID) FROM NF_EVENTOS WHERE ID_NF = :ID AND TIPO = :TIPO"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        db.Query.Open();
        return db.Query.Fields(0).AsInteger();
    }
    QStringList Arquivos(const QString& sub)
    {
        // Lists plain files sorted by name and does not go into subfolders, so a file written one
        // level above or below the folder does not show up here.
        return QDir(pasta.Arquivo(sub)).entryList(QDir::Files, QDir::Name);
    }
    // Chave válida de outro número da mesma empresa.
    QString OutraChave(int numero)
    {
        // Only the number varies; model 65, series 1 and the current date are fixed. The key is
        // just returned, so no note in the database holds it unless the test writes it there.
        QString chave, msg;
        EXPECT_TRUE(dox->GeraChaveNF(65, 1, numero, QDate::currentDate(), chave, msg)) << msg.toStdString();
        return chave;
    }
};

} // namespace

// --------------------------------------------------------------------------- consulta

TEST_F(EventosNFTeste, Consulta217ConformeASituacaoDaLinha)
{
    const int id = Autorizada();
    // An empty digest is passed, so the 217 reply has no protocol block.
    sefaz.consultaPorChave = [](const QString& c) {
        return Soap(RetConsSitCom(c, 217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"),
                                  QString()));
    };
    // The same 217 reply leads to different results. A row left at 1 (transmitting) goes to 3 and
    // the message says it was stuck; a row at 2 (authorised) returns 0, meaning nothing to store,
    // so the answer does not demote it; a row already at 3 stays at 3 without the notice.
    struct {
        int situacaoLinha, esperada;
        bool travada;
    } casos[] = {{1, 3, true}, {2, 0, false}, {3, 3, false}};
    for (const auto& caso : casos) {
        // The state is forced by SQL on one authorised note, which keeps its key. The bridge reads
        // the row at each query, so every turn starts from the state in the table.
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = %1 WHERE ID = %2").arg(caso.situacaoLinha).arg(id));
        TRetornoNF r;
        QString msg;
        ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
        EXPECT_EQ(r.cStat, 217);
        EXPECT_EQ(r.Situacao, caso.esperada) << caso.situacaoLinha;
        EXPECT_EQ(msg.contains(QStringLiteral("estava travada em \"transmitindo\"")), caso.travada)
            << msg.toStdString();
        EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 217 - Rejeição: NF-e não consta")));
    }
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 3); // a ponte não grava a NF
}

// The note was never transmitted here, so the key to query can only come from the rejection text.
// The reply describes another document that took the number, and its authorisation must not be
// applied to this note: no state to store and no XML returned.
TEST_F(EventosNFTeste, Rejeicao539ConsultaAChaveQueOcupouONumero)
{
    const int id = NFCe();
    const QString outra = OutraChave(777);
    // The reason is in capital letters, including the tag before the key, so finding the key
    // cannot depend on the mixed-case spelling used in the ProcuraChaveNoTexto test.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3, CSTAT = 539, XMOTIVO = 'REJEIÇÃO: DUPLICIDADE DE NF-E "
                                 "COM DIFERENÇA NA CHAVE DE ACESSO [CHNFE:%1][NREC:351000012345678]' WHERE ID = %2")
                      .arg(outra)
                      .arg(id));
    sefaz.consultaPorChave = [](const QString& c) {
        return Soap(RetConsSitCom(c, 100, QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("ZGlnZXN0")));
    };
    TRetornoNF r;
    QString msg;
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
    // Proves that the request really carried the key taken from the reason.
    EXPECT_EQ(sefaz.chaveConsultada, outra);
    EXPECT_EQ(r.Situacao, 0); // nada a gravar nesta NF
    EXPECT_TRUE(r.XML.isEmpty());
    EXPECT_TRUE(msg.contains(QStringLiteral("JÁ OCUPOU a sua numeração (chave ") + outra)) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("O número %1 está GASTO").arg(Linha(id)->GetNNF())));
}

// Walks through the sources of a missing XML in order: the file on disk, then a rebuild from the
// table rows, and last a digest that matches neither. The steps share one note and depend on each
// other, since each one removes the source used before.
TEST_F(EventosNFTeste, XMLRecuperadoDoDiscoOuRefeitoEConferidoPeloDigest)
{
    const int id = Autorizada();
    const auto nf = Linha(id);
    const QString chave = nf->GetCHAVE();
    const QString digest = Digest();
    // The reply carries the digest recorded at the real transmission, so only content equal to
    // what was sent can pass the comparison.
    sefaz.consultaPorChave = [&digest](const QString& c) {
        return Soap(RetConsSitCom(c, 100, QStringLiteral("Autorizado o uso da NF-e"), digest));
    };

    // Uma NF de antes do registro dos envios (sem a versão enviada guardada):
    // sem o XML na linha, mas com o arquivo numa subpasta da pasta dos XML.
    banco.Executa(QStringLiteral("DELETE FROM NF_ENVIOS WHERE ID_NF = %1").arg(id));
    // Taken from the object loaded at the start, before the column is set to NULL below. After
    // that update the row could no longer supply it.
    const QString xml = nf->GetXML();
    // Removes the file of this key from every level below the XMLs folder. Any copy left by the
    // transmission would otherwise satisfy the search, and the test would not show that the file
    // it places itself is the one found.
    auto apagaGravados = [&] {
        QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {chave + QStringLiteral("-nfe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) QFile::remove(it.next());
    };
    apagaGravados();
    banco.Executa(QStringLiteral("UPDATE NF SET XML = NULL WHERE ID = %1").arg(id));
    QDir().mkpath(pasta.Arquivo(QStringLiteral("XMLs/202612/NFCe")));
    // Written two levels down, so the search has to go into subfolders to find it.
    pasta.Grava(QStringLiteral("XMLs/202612/NFCe/") + chave + QStringLiteral("-nfe.xml"), xml.toUtf8());
    TRetornoNF r;
    QString msg;
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
    // The progress message is what tells the paths apart: the returned XML alone would not show
    // whether it came from disk or from a rebuild.
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Lendo o XML gravado em disco..."))) << Situacoes.join('|').toStdString();
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.nProt, QStringLiteral("135260000000777"));
    EXPECT_TRUE(r.XML.contains(chave));
    EXPECT_FALSE(msg.contains(QStringLiteral("ATENÇÃO")));

    // Sem arquivo: refeito das linhas; o mesmo conteúdo dá o mesmo digest.
    apagaGravados();
    // Emptied so the next check sees only the messages of this second query.
    Situacoes.clear();
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Refazendo o XML da nota..."))) << Situacoes.join('|').toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("O XML desta NF foi REFEITO e conferido"))) << msg.toStdString();
    // The rebuilt document comes back inside nfeProc, joined with its protocol, and not as the
    // bare note.
    EXPECT_TRUE(r.XML.contains(QStringLiteral("<nfeProc")));

    // A SEFAZ autorizou outra versão: a nota fica autorizada na SEFAZ com
    // outro conteúdo, com o protocolo e o digest de lá, sem o arquivo daqui.
    sefaz.consultaPorChave = [](const QString& c) {
        return Soap(RetConsSitCom(c, 100, QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("b3V0cm8=")));
    };
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, int(snOutroConteudo));
    // The query itself worked, so ConsultaNF returns true, yet the result is not a success.
    // Callers have to look at both: the return value says whether there was an answer, r says what
    // the answer means for the note.
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.nProt, QStringLiteral("135260000000777"));
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("o digest autorizado na SEFAZ é 6F7574726F"))) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.XML.isEmpty());
    // The empty XML is deliberate and flagged, so whoever stores the result can tell "authorised,
    // but the file here does not match" from a field that was merely not filled in.
    EXPECT_TRUE(r.SemArquivo);
    EXPECT_TRUE(msg.contains(QStringLiteral("a SEFAZ autorizou esta chave com OUTRO CONTEÚDO"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("baixe o XML autorizado pela chave no portal da SEFAZ"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("use Importar XMLs"))) << msg.toStdString();
}

// The authority reports four events: two letters, a cancellation and a manifestation by the
// recipient. One letter is already in the table, so two rows are added and the note ends with
// three, while the manifestation is only mentioned in the message.
TEST_F(EventosNFTeste, CanceladaTrazOsDoisXMLERegistraSoOQueFalta)
{
    const int id = Autorizada();
    const QString digest = Digest();
    const QString chave = Linha(id)->GetCHAVE();
    // Uma das duas cartas já está na tabela; a manifestação só é contada.
    NovoNFEventoModel()->adiciona(id, 2, 1, QDateTime::currentDateTime(), 2, chave, QStringLiteral("Correcao numero 1"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"), QStringLiteral("<x/>"));
    // Letter 1 repeats the type and sequence of the row inserted above, which is what makes it a
    // duplicate. The other events have no row yet.
    const QString eventos =
        ProcEvento(chave, QStringLiteral("110110"), 1, Correcao(1)) +
        ProcEvento(chave, QStringLiteral("110110"), 2, Correcao(2)) +
        ProcEvento(chave, QStringLiteral("110111"), 1,
                   QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt><xJust>"
                                  "Cancelada por erro nos dados</xJust>")) +
        ProcEvento(chave, QStringLiteral("210210"), 1, QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>"));
    // The reply status is 101 while the protocol inside still says 100, so the bridge receives
    // both halves it needs for the two documents: the authorised note and its cancellation.
    sefaz.consultaPorChave = [&](const QString& c) {
        return Soap(RetConsSitCom(c, 101, QStringLiteral("Cancelamento de NF-e homologado"), digest, eventos));
    };
    TRetornoNF r;
    QString msg;
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, 4);
    EXPECT_FALSE(r.XML.isEmpty());
    EXPECT_FALSE(r.XMLCancelado.isEmpty());
    // O XML da cancelada que a consulta guarda é o que a importação aceita
    // como o cancelamento desta nota (exportado ao lado do XML dela), numa
    // máquina que confia na AC do certificado de teste ("Autoridades extras").
    Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    // The expected digest is computed from r.XML, so the cancellation is checked against the note
    // returned by the same query. If the two documents did not belong together, the import would
    // turn this down.
    const documento::TEventoConferido conferido = documento::ConfereEventoProprio(
        r.XMLCancelado, {documento::TTipoProprio::NFe, chave, documento::DigestDoDocumento(r.XML)},
        documento::TEventoProprio::Cancelamento);
    EXPECT_TRUE(conferido.Aceito) << conferido.Motivo.toStdString();
    // The status is the 101 of the query reply, not the 135 carried by the cancellation event
    // inside it.
    EXPECT_EQ(conferido.cStat, 101);
    EXPECT_EQ(Eventos(id).size(), 3) << Eventos(id).join('|').toStdString();
    // This is the letter that was missing: type 2, sequence 2, with the protocol ProcEvento
    // derives from that sequence.
    EXPECT_TRUE(Eventos(id).contains(QStringLiteral("2/2/135/135260000000002")));
    // The two are the second letter and the cancellation. The one left over, in the next check, is
    // the manifestation, which gets no row.
    EXPECT_TRUE(msg.contains(QStringLiteral("2 evento(s) que estavam só na SEFAZ"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("A SEFAZ tem ainda 1 evento(s)")));

    // Consultar de novo não duplica nada.
    ASSERT_TRUE(dox->ConsultaNF(id, r, msg));
    EXPECT_EQ(Eventos(id).size(), 3);
}

// Goes from refusals that need no network to a failure on the network. Each step changes the same
// draft a little, so it gets past the previous refusal and reaches the next one.
TEST_F(EventosNFTeste, ConsultaRecusadaOuSemResposta)
{
    TRetornoNF r;
    QString msg;
    EXPECT_FALSE(dox->ConsultaNF(987654, r, msg));
    EXPECT_EQ(msg, QStringLiteral("NF não encontrada."));
    const int rascunho = NFCe();
    // A draft has never been sent, so it is refused by its state before the missing key is even
    // considered. The next step raises the state to 3 to get past this check.
    EXPECT_FALSE(dox->ConsultaNF(rascunho, r, msg));
    EXPECT_EQ(msg, QStringLiteral("Só dá para consultar NF que já foi enviada à SEFAZ."));

    // Enviada, sem chave e sem data de emissão: não há o que perguntar.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = %1").arg(rascunho));
    EXPECT_FALSE(dox->ConsultaNF(rascunho, r, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Não há chave de acesso gravada nesta NF"))) << msg.toStdString();
    // Uma chave de 44 dígitos com o dígito verificador errado: a mensagem diz isso.
    banco.Executa(QStringLiteral("UPDATE NF SET CHAVE = '35260311222333000181650010000000011123456780' WHERE ID = %1")
                      .arg(rascunho));
    EXPECT_FALSE(dox->ConsultaNF(rascunho, r, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("A chave gravada nesta NF (35260311222333000181650010000000011123456780) "
                                              "não é uma chave de acesso válida: o dígito verificador")))
        << msg.toStdString();

    const int id = Autorizada();
    // The connection is closed without an answer, which stands for a timeout or a dropped line.
    // The bridge must report the failure and leave the note alone.
    sefaz.consultaPorChave = [](const QString&) {
        TRespostaHttps f;
        f.FecharSemResposta = true;
        return f;
    };
    EXPECT_FALSE(dox->ConsultaNF(id, r, msg));
    // Although r was used by earlier calls, it comes back with 0, so the caller has no state to
    // store after a failed query.
    EXPECT_EQ(r.Situacao, 0);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Não foi possível consultar a NF na SEFAZ: "))) << msg.toStdString();
}

TEST_F(EventosNFTeste, ProcuraChaveNoTexto)
{
    // A generated key is used because the search checks more than the length: a run of 44 digits
    // counts only if it forms a valid key.
    const QString chave = OutraChave(4242);
    EXPECT_EQ(ProcuraChaveNoTexto(QStringLiteral("Rejeição: Duplicidade [chNFe:") + chave + QStringLiteral("] fim")),
              chave);
    // With 43 digits there is no candidate, and the result is an empty string rather than a
    // partial key.
    EXPECT_EQ(ProcuraChaveNoTexto(QStringLiteral("x ") + chave.left(43) + QStringLiteral(" y")), QString());
    // 45 dígitos: os 44 primeiros não formam chave, os 44 últimos sim.
    EXPECT_EQ(ProcuraChaveNoTexto(QStringLiteral("9") + chave), chave);
}

// --------------------------------------------------------------------------- cancelamento

TEST_F(EventosNFTeste, CancelamentoNoPrazoRegistraForaDoPrazoNao)
{
    const int id = Autorizada();
    const QString just = QStringLiteral("Cancelada por erro nos dados do cliente");
    // The reply accepts any sequence. The later replacement of this handler affects only requests
    // made after it, so the first note keeps its registered event.
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 135; }); };
    QString msg;
    ASSERT_TRUE(dox->CancelaNF(id, just, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 135 - Evento registrado")));
    // Type 1, sequence 1, status 135, and the protocol RetEventos builds for sequence 1.
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("1/1/135/135260000009901")});
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 2); // quem grava a situação é a consulta
    const QString pedido = sefaz.pedidosEvento.last();
    EXPECT_EQ(Tag(pedido, QStringLiteral("tpEvento")), QStringLiteral("110111"));
    // The request must quote the protocol that authorised the note, as stored at transmission.
    // Without it the bridge does not send a cancellation, as the refusal test further down shows.
    EXPECT_EQ(Tag(pedido, QStringLiteral("nProt")), QStringLiteral("135260000000001"));
    EXPECT_EQ(Tag(pedido, QStringLiteral("xJust")), just);
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Enviando o cancelamento para a SEFAZ...")));

    // A second note is used because the first already has a registered cancellation, and the check
    // for an empty event list would fail on it.
    const int tarde = Autorizada();
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 501; }); };
    EXPECT_FALSE(dox->CancelaNF(tarde, just, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 501 - Rejeição: Prazo de Cancelamento"))) << msg.toStdString();
    EXPECT_TRUE(Eventos(tarde).isEmpty());
}

TEST_F(EventosNFTeste, JustificativaContadaEmBytesECorrecaoEmCaracteres)
{
    const int id = Autorizada();
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 135; }); };
    const QString erro = QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.");
    QString msg;
    // The outer spaces do not count: the text has 17 characters as typed but 13 after trimming,
    // below the minimum of 15. Measured without trimming it would have been accepted.
    EXPECT_FALSE(dox->CancelaNF(id, QStringLiteral("  quatorze letr  "), msg));
    EXPECT_EQ(msg, erro);
    // 250 caracteres com acentos passam de 255 bytes.
    EXPECT_FALSE(dox->CancelaNF(id, QString(200, QLatin1Char('a')) + QString(50, QChar(0xE7)), msg));
    // The 200 plain letters take one byte each and the 50 accented ones two, 300 bytes in UTF-8.
    // Counting characters would give 250 and let it through, so this separates the two ways of
    // measuring.
    EXPECT_EQ(msg, erro);
    EXPECT_EQ(sefaz.pedidosEvento.size(), 0);
    // Exactly 255 bytes is still accepted, so the upper limit is inclusive. The counts before and
    // after show that this is the only one of the three attempts that reached the authority.
    ASSERT_TRUE(dox->CancelaNF(id, QString(255, QLatin1Char('a')), msg)) << msg.toStdString();
    EXPECT_EQ(sefaz.pedidosEvento.size(), 1);

}

// --------------------------------------------------------------------------- carta de correção

TEST_F(EventosNFTeste, CartaDeCorrecaoRegistraCadaEventoComARespostaDele)
{
    QString chave, msg;
    ASSERT_TRUE(dox->GeraChaveNF(55, 1, 500, QDate::currentDate(), chave, msg)) << msg.toStdString();
    // Inserted straight into the table as authorised, with key, protocol and environment, because
    // a correction letter needs a model 55 note and Autorizada produces model 65.
    const int id = InsereNF(55, QStringLiteral("1"), 500, 2, QStringLiteral("CHAVE, NPROT, TPAMB"),
                            QStringLiteral("'%1', '135260000000001', 2").arg(chave));
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 135; }); };
    // The limit of the letter is counted in characters, unlike the justification of a
    // cancellation: 1000 accented letters are accepted although they take twice as many bytes.
    const QString texto = QString(1000, QChar(0xE1)); // 1000 caracteres, 2000 bytes
    ASSERT_TRUE(dox->CartaCorrecaoNF(id, texto, msg)) << msg.toStdString();
    ASSERT_TRUE(dox->CartaCorrecaoNF(id, QStringLiteral("Segunda correção do endereço"), msg)) << msg.toStdString();
    // The bridge numbers the letters itself, 1 and then 2, from what the note already has. The
    // reply echoes the sequence, so the protocols end in 01 and 02 and show that each row kept its
    // own answer.
    EXPECT_EQ(Eventos(id), (QStringList{QStringLiteral("2/1/135/135260000009901"),
                                        QStringLiteral("2/2/135/135260000009902")}));
    EXPECT_EQ(Tag(sefaz.pedidosEvento.last(), QStringLiteral("nSeqEvento")), QStringLiteral("2"));

    // A SEFAZ responde por outro evento (outra sequência): nada é registrado.
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 135; }, QStringLiteral("1")); };
    // The letter goes out as sequence 3 and the reply speaks of sequence 1. Accepting the 135
    // without comparing would register a letter the authority did not confirm.
    EXPECT_FALSE(dox->CartaCorrecaoNF(id, QStringLiteral("Terceira correção do endereço"), msg));
    // With no matching event result, the message falls back to the status of the batch.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 128 - "))) << msg.toStdString();
    EXPECT_EQ(Eventos(id).size(), 2);

    // Duplicidade: rejeição, nada gravado.
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 573; }); };
    EXPECT_FALSE(dox->CartaCorrecaoNF(id, QStringLiteral("Terceira correção do endereço"), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 573 - ")));
    EXPECT_EQ(Eventos(id).size(), 2);

    // 136: registrada sem vínculo, com o aviso.
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 136; }); };
    ASSERT_TRUE(dox->CartaCorrecaoNF(id, QStringLiteral("Terceira correção do endereço"), msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("ATENÇÃO: a carta foi registrada, mas a SEFAZ NÃO a vinculou à NF-e.")));
    // Status 136 counts as registered, so a row is stored with a warning. It is sequence 3: the
    // refused attempts before it used up no number, which is why the filling loop below starts at
    // 4.
    EXPECT_EQ(Eventos(id).size(), 3);

    // Com 20 cartas a 21ª nem sai.
    for (int s = 4; s <= 20; ++s)
        NovoNFEventoModel()->adiciona(id, 2, s, QDateTime::currentDateTime(), 2, chave, QStringLiteral("c"),
                                      QStringLiteral("1"), 135, QStringLiteral("OK"), QString());
    // The count is taken just before the call, so the last check shows that the 21st letter is
    // refused without a request.
    const int pedidos = sefaz.pedidosEvento.size();
    EXPECT_FALSE(dox->CartaCorrecaoNF(id, QStringLiteral("Vigésima primeira correção"), msg));
    EXPECT_EQ(msg, QStringLiteral("Esta NF já tem 20 cartas de correção — é o limite por nota."));
    EXPECT_EQ(sefaz.pedidosEvento.size(), pedidos);
}

// Every refusal here comes before any request, which the last check confirms for the whole test.
// The order of the steps matters, since the same note is changed along the way.
TEST_F(EventosNFTeste, RecusasDoCancelamentoEDaCartaAntesDeEnviar)
{
    const int nfce = Autorizada();
    QString msg;
    EXPECT_FALSE(dox->CartaCorrecaoNF(nfce, QStringLiteral("Correção qualquer do texto"), msg));
    EXPECT_EQ(msg, QStringLiteral("A carta de correção só existe para a NF-e modelo 55."));
    // Removing the protocol leaves the note authorised but with nothing to quote in the request,
    // so it gets past the state check and is stopped by this one.
    banco.Executa(QStringLiteral("UPDATE NF SET NPROT = NULL WHERE ID = %1").arg(nfce));
    EXPECT_FALSE(dox->CancelaNF(nfce, QStringLiteral("Justificativa longa o bastante"), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Esta NF não tem o protocolo de autorização gravado")));
    const int rascunho = NFCe();
    EXPECT_FALSE(dox->CancelaNF(rascunho, QStringLiteral("Justificativa longa o bastante"), msg));
    EXPECT_EQ(msg, QStringLiteral("Somente NF AUTORIZADA pode ser cancelada."));
    // Authorised by its state but inserted without key or protocol. Increasing the shared counter
    // avoids reusing the number of another note.
    const int semChave = InsereNF(55, QStringLiteral("1"), ++numero, 2);
    EXPECT_FALSE(dox->CartaCorrecaoNF(semChave, QStringLiteral("Correção qualquer do texto"), msg));
    EXPECT_EQ(msg, QStringLiteral("Esta NF não tem chave de acesso gravada — rode o Consultar antes."));
    // The note still has no key, yet the message is about the length of the text. So the text is
    // checked before the key, and the previous call needed a valid text to reach the key refusal.
    EXPECT_FALSE(dox->CartaCorrecaoNF(semChave, QStringLiteral("curta"), msg));
    EXPECT_EQ(msg, QStringLiteral("O texto da correção tem de ter de 15 a 1000 caracteres."));
    EXPECT_TRUE(sefaz.pedidosEvento.isEmpty());
}

// --------------------------------------------------------------------------- inutilização

// Número tomado por uma estação que sumiu antes de gravar a nota: sem NF na
// lista, ele se inutiliza pela lista (o controlador que a tela chama). O
// número com NF, o tomado por um processo vivo e o já inutilizado são recusados
// sem ir à SEFAZ.
TEST_F(EventosNFTeste, InutilizacaoDeNumeroSemNFPelaLista)
{
    // The number of a real note is the reference. The others are offsets from it: 3 for the
    // vanished station, 5 for a live process and 9 for a number nobody has touched.
    const int nnf = Linha(NFCe())->GetNNF();
    const QString just = QStringLiteral("Numero tomado por caixa que foi reinstalado");
    // Writes a claim on a number as another station would have left it. The transaction is
    // confirmed at once, because the controller works on its own connection and would not see an
    // open one.
    auto anota = [](const QString& sufixo, int numero, const QString& posse) {
        TQuorDB db;
        TTransacao t(db);
        Q_UNUSED(sufixo);
        db.Query.SetSQL(QStringLiteral("INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES ('NF_NUMERO_65', '1', %1, '%2')")
                            .arg(numero)
                            .arg(posse));
        db.Query.ExecSQL();
        t.Confirma();
    };
    auto conta = [](const QString& sql) {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        return db.Query.Fields(0).AsInteger();
    };
    // The two claims differ only in the owner. This one names a process that no longer runs, so
    // its number may be voided; the next one names this very process, which is alive, so its
    // number may still become a document.
    anota(QStringLiteral("sumida"), nnf + 3, QStringLiteral("estacao-velha/4242@999999"));
    anota(QStringLiteral("viva"), nnf + 5, PosseDoProcesso());
    ASSERT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE CAMPO = 'NF_NUMERO_65'")), 2);
    sefaz.inutilizacao = [](const QString& p) { return RetInut(p, 102); };
    // The controller reaches the bridge through a global registration. It is undone at the end of
    // the test with DefinePonteNF(nullptr), so later tests do not inherit it.
    RegistraPonteNF();
    auto controller = NovoNFController();

    dialogos.Limpa();
    ASSERT_TRUE(controller->InutilizaNumeracao(65, QStringLiteral("1"), nnf + 3, nnf + 3, just))
        << dialogos.Mensagens().join('|').toStdString();
    ASSERT_EQ(sefaz.pedidosInutilizacao.size(), 1);
    const QString pedido = sefaz.pedidosInutilizacao.last();
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFIni")), QString::number(nnf + 3));
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFFin")), QString::number(nnf + 3));
    EXPECT_EQ(Tag(pedido, QStringLiteral("serie")), QStringLiteral("1"));
    EXPECT_TRUE(dialogos.Mensagens().join('|').contains(QStringLiteral("INUTILIZADA na SEFAZ")));
    {
        TQuorDB db;
        // With no note to attach to, the event is stored with a null ID_NF. This is how it is told
        // apart from the voiding of a number that has a row in the list.
        db.Query.SetSQL(QStringLiteral("SELECT NPROT, CSTAT, DESCR, XML FROM NF_EVENTOS WHERE ID_NF IS NULL AND TIPO = 3"));
        db.Query.Open();
        ASSERT_FALSE(db.Query.Eof());
        EXPECT_EQ(db.Query.Fields(0).AsString(), QStringLiteral("135260000000321"));
        EXPECT_EQ(db.Query.Fields(1).AsInteger(), 102);
        // The stored description went through LimpaTexto, so the expected text gets the same
        // treatment before the comparison.
        EXPECT_TRUE(db.Query.Fields(2).AsString().contains(Tools->LimpaTexto(just, true, 1000)))
            << db.Query.Fields(2).AsString().toStdString();
        EXPECT_TRUE(db.Query.Fields(3).AsString().contains(QStringLiteral("<ProcInutNFe")));
    }
    // A anotação de quem sumiu saiu: nenhum documento toma o número inutilizado.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE NUMERO = %1").arg(nnf + 3)), 0);

    struct TCaso {
        const char* nome;
        int inicio, fim;
        QString justificativa;
        QString aviso;
    };
    // Each line is refused for one reason. The first range, from 2 to 4 after the reference,
    // contains the voided number 3 without being equal to it, so an overlap is enough. The last
    // uses an untouched number, so only the short text can be the cause.
    const TCaso casos[] = {
        {"já inutilizado", nnf + 2, nnf + 4, just, QStringLiteral("já foi inutilizada na SEFAZ")},
        {"com NF na lista", nnf, nnf, just, QStringLiteral("tem NF na lista")},
        {"tomado por um processo vivo", nnf + 5, nnf + 5, just, QStringLiteral("com o programa aberto")},
        {"justificativa curta", nnf + 9, nnf + 9, QStringLiteral("curta"), QStringLiteral("de 15 a 255 caracteres")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        EXPECT_FALSE(controller->InutilizaNumeracao(65, QStringLiteral("1"), c.inicio, c.fim, c.justificativa));
        EXPECT_TRUE(dialogos.Avisos().join('|').contains(c.aviso)) << dialogos.Mensagens().join('|').toStdString();
    }
    // Still one request and one row, both from the accepted call, so none of the refusals went out
    // or left anything stored.
    EXPECT_EQ(sefaz.pedidosInutilizacao.size(), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM NF_EVENTOS WHERE ID_NF IS NULL")), 1);
    DefinePonteNF(nullptr);
}

// Inutilizar sem nota selecionada com a faixa no próximo número do contador
// ou adiante dele (um engano no último número): o contador passa da faixa
// na mesma transação, e a venda seguinte nunca toma um número inutilizado
// (a SEFAZ a recusaria com 206 e o cliente ficaria sem documento). Os
// números antes da faixa que o contador ainda não deu ficam para as
// próximas notas; o número que uma estação parada deixou dentro da faixa é
// inutilizado com ela. A venda feita enquanto a SEFAZ responde o pedido já
// não toma um número da faixa, e o contador posto de volta à mão num número
// inutilizado o pula.
TEST_F(EventosNFTeste, InutilizacaoNoContadorOuAdianteNuncaDaNumeroInutilizadoAVenda)
{
    const QString just = QStringLiteral("Numero pulado pelo caixa na venda de hoje");
    // Uma venda de outro caixa deste programa enquanto a SEFAZ responde o
    // pedido (a nota gravada pelo mesmo caminho da venda, noutra thread).
    bool vendeDuranteOPedido = false;
    int vendidaDuranteOPedido = 0;
    // The handler runs when the request is already out and the reply has not been given, which is
    // the window where another till could take a number of the range. It captures the two
    // variables by reference so that each case can turn the sale on and read its number.
    sefaz.inutilizacao = [&](const QString& p) {
        if (vendeDuranteOPedido) {
            // The sale uses its own thread, connection and transaction, like another till. It is
            // joined before the reply, so it has surely ended when the bridge goes on.
            std::thread venda([&] {
                std::shared_ptr<INF> nf;
                NovoNFModel()->novaNF(65, nf);
                nf->SetSERIE(QStringLiteral("1"));
                TQuorDB db;
                TTransacao transacao(db);
                int numero = 0;
                // The number is recorded only after the insertion succeeded and was confirmed. If
                // the sale fails it stays 0, and the comparison in the loop fails instead of
                // passing unnoticed.
                if (InsereNFNaTransacao(db, nf, numero) > 0) {
                    transacao.Confirma();
                    vendidaDuranteOPedido = numero;
                }
            });
            venda.join();
        }
        return RetInut(p, 102);
    };
    RegistraPonteNF();
    auto controller = NovoNFController();
    Config->LembraNFNumero(65, 1);
    Config->SetNFSerie65(1);
    struct TCaso {
        const char* nome;
        int inicio, fim;           // a faixa, a partir do contador
        bool parado;               // uma estação parada deixou sem nota o número anterior ao contador
        bool durante;              // uma venda enquanto a SEFAZ responde (o número dela é o primeiro de proximas)
        bool contadorDeVolta;      // depois, o próximo número posto de volta no começo da faixa (à mão)
        std::vector<int> proximas; // os números das vendas seguintes, a partir do contador
    };
    // All numbers are offsets from the counter. In the second line, with the counter at 1200, the
    // range is 1202 to 1203, and sales must get 1200, 1201 and then 1204. In the third, with 1300,
    // the range 1299 to 1306 includes the claimed 1299 and the next sale gets 1307.
    const TCaso casos[] = {
        {"o próximo número do contador", 0, 0, false, false, false, {1, 2}},
        {"faixa adiante do contador", 2, 3, false, false, false, {0, 1, 4}},
        {"engano no último número", -1, 6, true, false, false, {7}},
        {"número de estação parada na faixa", -1, 0, true, false, false, {1}},
        {"venda enquanto a SEFAZ responde", 0, 2, false, true, false, {3, 4}},
        {"contador posto de volta na faixa", 0, 2, false, false, true, {3}},
    };
    int base = 1000;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case works a hundred numbers further on. The widest one uses only from 1 below to 7
        // above its base, so notes and voided ranges of earlier cases cannot interfere.
        base += 100;
        // Sets the counter whether or not the row already exists. The stored value is the next
        // number to be given: in the second case the first sale receives exactly this base.
        banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '%1') MATCHING (CAMPO)")
                          .arg(base));
        if (c.parado)
            banco.Executa(QStringLiteral("INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES "
                                     "('NF_NUMERO_65', '1', %1, 'estacao-velha/4242@999999')")
                          .arg(base - 1));
        dialogos.Limpa();
        // Set before the call because the handler reads it while the call is running. The number
        // is reset too, so a value from an earlier case cannot pass for a new sale.
        vendeDuranteOPedido = c.durante;
        vendidaDuranteOPedido = 0;
        ASSERT_TRUE(controller->InutilizaNumeracao(65, QStringLiteral("1"), base + c.inicio, base + c.fim, just))
            << dialogos.Mensagens().join('|').toStdString();
        // A copy, since the first number is removed when it belongs to the sale made during the
        // request.
        std::vector<int> proximas = c.proximas;
        if (c.durante) {
            // With the counter at 1500 and the range 1500 to 1502, the sale made while the reply
            // is pending must already get 1503. So the counter is moved before the request goes
            // out, not after the answer.
            EXPECT_EQ(vendidaDuranteOPedido, base + proximas.front());
            proximas.erase(proximas.begin());
        }
        // Undoes the advance by hand. With the range 1600 to 1602 and the counter back at 1600,
        // the next sale must still get 1603, so the voided numbers have to be recognised when a
        // number is taken, not just avoided by the counter.
        if (c.contadorDeVolta)
            banco.Executa(QStringLiteral("UPDATE CONFIG SET VALOR = '%1' WHERE CAMPO = 'NF_NUMERO_65'").arg(base + c.inicio));
        for (const int proxima : proximas) {
            std::shared_ptr<INF> nf;
            NovoNFModel()->novaNF(65, nf);
            nf->SetSERIE(QStringLiteral("1"));
            // Saving through the model is what draws the number, so the comparison below covers
            // the whole path of a sale.
            ASSERT_TRUE(NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar()) << dialogos.Mensagens().join('|').toStdString();
            EXPECT_EQ(nf->GetNNF(), base + proxima);
        }
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65 AND NNF BETWEEN %1 AND %2")
                                    .arg(base + c.inicio)
                                    .arg(base + c.fim)),
                  0);
        // Nenhum número da faixa fica tomado (nada o levaria a um documento).
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE NUMERO BETWEEN %1 AND %2")
                                    .arg(base + c.inicio)
                                    .arg(base + c.fim)),
                  0);
        // Clears claims outside the range as well, so that they do not carry over to the next
        // case.
        banco.Executa(QStringLiteral("DELETE FROM NUMEROS_TOMADOS"));
    }
    // Cada inutilização fica na auditoria, com quem a fez.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA WHERE TABELA = 'NF_EVENTOS' AND "
                                           "CAMPO = 'INUTILIZACAO' AND ID_USUARIO = %1")
                                .arg(Config->GetUsuarioID())),
              int64_t(std::size(casos)));
    DefinePonteNF(nullptr);
}

// Voids the number of an existing note through the bridge itself, without the controller. The
// range has the same number at both ends, and the event is tied to the note, unlike the one made
// from the list without a note.
TEST_F(EventosNFTeste, InutilizacaoDaFaixaDeUmNumero)
{
    const int id = NFCe();
    const int nnf = Linha(id)->GetNNF();
    const QString just = QStringLiteral("Erro na autorização, a nota será re-transmitida");
    sefaz.inutilizacao = [](const QString& p) { return RetInut(p, 102); };
    QString msg;
    ASSERT_TRUE(dox->InutilizaNF(id, just, msg)) << msg.toStdString();
    const QString pedido = sefaz.pedidosInutilizacao.last();
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFIni")), QString::number(nnf));
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFFin")), QString::number(nnf));
    EXPECT_EQ(Tag(pedido, QStringLiteral("mod")), QStringLiteral("65"));
    // Here the bridge updates the note itself, with state 6 and the protocol. A cancellation
    // behaves differently: it only registers the event and leaves the state to the query.
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 6);
    EXPECT_EQ(Linha(id)->GetNPROT(), QStringLiteral("135260000000321"));
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("3/1/102/135260000000321")});
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT DESCR, XML FROM NF_EVENTOS WHERE ID_NF = %1").arg(id));
    db.Query.Open();
    // The description puts number, series, model and year before the justification, and the whole
    // text is cleaned as one. Changing the wording in the bridge requires changing it here.
    EXPECT_EQ(db.Query.Fields(0).AsString(),
              Tools->LimpaTexto(QStringLiteral("Numeração %1, série 1, modelo 65, ano %2 - %3")
                                    .arg(nnf)
                                    .arg(QDate::currentDate().year())
                                    .arg(just),
                                true, 1000));
    EXPECT_TRUE(db.Query.Fields(1).AsString().contains(QStringLiteral("<ProcInutNFe")));

    // Já inutilizada antes (563): registra sem protocolo e marca do mesmo jeito.
    const int outra = NFCe();
    // Status 563 says the range had been voided before. The purpose is already met, so it is
    // treated as success and the note goes to state 6, but no protocol came and none is made up.
    sefaz.inutilizacao = [](const QString& p) { return RetInut(p, 563); };
    ASSERT_TRUE(dox->InutilizaNF(outra, just, msg)) << msg.toStdString();
    EXPECT_EQ(Linha(outra)->GetSITUACAO(), 6);
    EXPECT_TRUE(Linha(outra)->GetNPROT().isEmpty());
    EXPECT_EQ(Eventos(outra), QStringList{QStringLiteral("3/1/563/")});

    // Autorizada não se inutiliza; nada é enviado.
    const int autorizada = Autorizada();
    // Earlier calls in this test did send requests, so the check compares with the count taken
    // here instead of with zero.
    const int pedidos = sefaz.pedidosInutilizacao.size();
    EXPECT_FALSE(dox->InutilizaNF(autorizada, just, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Só dá para inutilizar a numeração de NF que NUNCA foi autorizada")));
    EXPECT_EQ(sefaz.pedidosInutilizacao.size(), pedidos);
}

// --------------------------------------------------------------------------- gerador de chaves

TEST_F(EventosNFTeste, GeradorDeChaves)
{
    const QDate hoje = QDate::currentDate();
    // Each line has one invalid field and valid values in the others, so the message identifies
    // the check that stopped it. The number appears on both sides of its range, 0 and 1000000000.
    struct {
        int modelo, serie, numero;
        QDate mesAno;
        QString erro;
    } recusas[] = {
        {57, 1, 1, hoje, QStringLiteral("Só existe chave de NF-e (55) e NFC-e (65) aqui.")},
        {55, 1000, 1, hoje, QStringLiteral("A série tem de estar entre 0 e 999.")},
        {55, 1, 1000000000, hoje, QStringLiteral("O número tem de estar entre 1 e 999.999.999.")},
        {55, 1, 0, hoje, QStringLiteral("O número tem de estar entre 1 e 999.999.999.")},
        {55, 1, 1, QDate(), QStringLiteral("Informe o mês/ano da numeração.")},
        {55, 1, 1, hoje.addMonths(1), QStringLiteral("O mês/ano não pode ser maior que o de hoje.")},
    };
    QString chave, msg;
    for (const auto& r : recusas) {
        EXPECT_FALSE(dox->GeraChaveNF(r.modelo, r.serie, r.numero, r.mesAno, chave, msg));
        EXPECT_EQ(msg, r.erro);
        // A refusal must leave the key empty, so a caller that ignores the return value does not
        // end up with a partial key.
        EXPECT_TRUE(chave.isEmpty());
    }
    // With series 7, number 123456 and March 2024 the key starts with 35 for the state, 24 for the
    // year and 03 for the month. Then come the 14 digits of the issuer, the model, the series as
    // 007 and the number as 000123456.
    ASSERT_TRUE(dox->GeraChaveNF(55, 7, 123456, QDate(2024, 3, 1), chave, msg)) << msg.toStdString();
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.left(6), QStringLiteral("352403"));
    EXPECT_EQ(chave.mid(6, 14), TCertificadosTeste::CNPJEmpresa());
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
    EXPECT_EQ(chave.mid(22, 12), QStringLiteral("007000123456"));
    // The remaining digits are not compared one by one; this confirms that the key as a whole,
    // check digit included, is valid.
    EXPECT_TRUE(ChaveAcessoValida(chave));

    Config->SetUF(QStringLiteral("XX"));
    EXPECT_FALSE(dox->GeraChaveNF(55, 1, 1, hoje, chave, msg));
    EXPECT_EQ(msg, QStringLiteral("A UF do emitente não está configurada — sem ela não há chave."));
    // The state is restored before the issuer is broken. Otherwise the state refusal would come
    // again and the next message would never be reached.
    Config->SetUF(QStringLiteral("SP"));
    Config->SetCNPJ(QStringLiteral("123"));
    EXPECT_FALSE(dox->GeraChaveNF(55, 1, 1, hoje, chave, msg));
    EXPECT_EQ(msg, QStringLiteral("O CNPJ do emitente não está configurado (ou não tem 14 dígitos)."));
}

// --------------------------------------------------------------------------- documentos e exportações

TEST_F(EventosNFTeste, ExportacaoDaNFComESemCancelamento)
{
    const int id = Autorizada();
    const QString chave = Linha(id)->GetCHAVE();
    // The folder is created by the test because the export does not create it: a missing one is
    // refused, as the next call shows.
    QDir().mkpath(pasta.Arquivo(QStringLiteral("exp1")));
    QString msg;
    EXPECT_FALSE(dox->ExportaNF(id, pasta.Arquivo(QStringLiteral("nao-existe")), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("A pasta escolhida não existe: ")));
    EXPECT_FALSE(dox->ExportaNF(id, QStringLiteral("  "), msg));
    EXPECT_EQ(msg, QStringLiteral("Escolha a pasta para onde exportar a NF."));

    ASSERT_TRUE(dox->ExportaNF(id, pasta.Arquivo(QStringLiteral("exp1")), msg)) << msg.toStdString();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("NF nº %1 exportada (XML e PDF) para:").arg(Linha(id)->GetNNF())));
    QStringList a = Arquivos(QStringLiteral("exp1"));
    EXPECT_TRUE(a.contains(chave + QStringLiteral("-nfe.xml"))) << a.join('|').toStdString();
    EXPECT_FALSE(a.filter(QStringLiteral(".pdf")).isEmpty()) << a.join('|').toStdString();
    // While the note is not cancelled there must be no cancellation file.
    EXPECT_TRUE(a.filter(QStringLiteral("_cancelada")).isEmpty());

    // State and cancellation document are written directly, since only their presence matters to
    // the export. A second folder is used so that the files of the first export do not satisfy the
    // new checks.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 4, XML_CANCELADO = '<cancelada/>' WHERE ID = %1").arg(id));
    QDir().mkpath(pasta.Arquivo(QStringLiteral("exp2")));
    ASSERT_TRUE(dox->ExportaNF(id, pasta.Arquivo(QStringLiteral("exp2")), msg)) << msg.toStdString();
    a = Arquivos(QStringLiteral("exp2"));
    EXPECT_TRUE(a.contains(chave + QStringLiteral("-nfe.xml")));
    EXPECT_TRUE(a.contains(chave + QStringLiteral("_cancelada.xml"))) << a.join('|').toStdString();
    EXPECT_FALSE(a.filter(QStringLiteral(".pdf")).isEmpty());
}

// File names derive from text inside a stored XML, which may hold anything. The export has to
// reduce it to letters and digits, and needs another source for the name when the XML has no id.
TEST_F(EventosNFTeste, EventoExportadoComNomesSoDeLetrasEDigitos)
{
    const int id = Autorizada();
    const QString chave = Linha(id)->GetCHAVE();
    banco.Executa(QStringLiteral("UPDATE NF SET XML_CANCELADO = '<cancelada/>' WHERE ID = %1").arg(id));
    // Evento de cancelamento guardado com um id que tenta sair da pasta.
    QString proc = ProcEvento(chave, QStringLiteral("110111"), 1,
                              QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
                                             "<xJust>Cancelada por erro nos dados</xJust>"));
    // Must equal what ProcEvento composes for sequence 1. If it did not, the replacement below
    // would find nothing and the test would run on an ordinary id.
    const QString idOriginal = QStringLiteral("ID110111") + chave + QStringLiteral("01");
    proc.replace(idOriginal, QStringLiteral("ID110111/../../") + chave + QStringLiteral("01"));
    NovoNFEventoModel()->adiciona(id, 1, 1, QDateTime::currentDateTime(), 2, chave, QStringLiteral("j"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"), proc);
    const int ev = IdEvento(id, 1);
    QDir().mkpath(pasta.Arquivo(QStringLiteral("ev")));
    QString msg;
    ASSERT_TRUE(dox->ExportaEventoNF(id, ev, 1, pasta.Arquivo(QStringLiteral("ev")), msg)) << msg.toStdString();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Evento exportado (XML e PDF) para:")));
    const QStringList a = Arquivos(QStringLiteral("ev"));
    // The "ID" prefix, the dots and the slashes are gone from the name, leaving type, key and
    // sequence.
    EXPECT_TRUE(a.contains(QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml")))
        << a.join('|').toStdString();
    EXPECT_TRUE(a.contains(chave + QStringLiteral("-nfe-cancelada.xml")));
    EXPECT_EQ(a.filter(QStringLiteral(".pdf")).size(), 1) << a.join('|').toStdString();
    // Used as it stands, the id would resolve from the export folder up to the parent folder of
    // the test. That is why the parent is searched for a stray event file.
    EXPECT_TRUE(QDir(pasta.Arquivo(QString())).entryList({QStringLiteral("*procEventoNFe*")}).isEmpty());

    // Sem id no XML: o nome vem da linha do evento.
    proc.replace(QRegularExpression(QStringLiteral(" Id=\"[^\"]*\"")), QString());
    NovoNFEventoModel()->adiciona(id, 2, 1, QDateTime::currentDateTime(), 2, chave, QStringLiteral("c"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"), proc);
    const int semId = IdEvento(id, 2);
    QDir().mkpath(pasta.Arquivo(QStringLiteral("ev2")));
    ASSERT_TRUE(dox->ExportaEventoNF(id, semId, 2, pasta.Arquivo(QStringLiteral("ev2")), msg)) << msg.toStdString();
    // With the id removed from the XML, the name uses the row id of the event, which is unique in
    // the table, so two such events do not overwrite each other.
    EXPECT_TRUE(Arquivos(QStringLiteral("ev2")).contains(QStringLiteral("evento-%1-procEventoNFe.xml").arg(semId)))
        << Arquivos(QStringLiteral("ev2")).join('|').toStdString();

    // Cupom cancelado sem o XML da NFC-e: recusado.
    banco.Executa(QStringLiteral("UPDATE NF SET XML = NULL WHERE ID = %1").arg(id));
    EXPECT_FALSE(dox->ImprimeEventoNF(id, ev, 1, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Esta NFC-e não tem o XML guardado.")));
}

// The event id and the note id come separately from the caller, so the bridge has to confirm that
// they belong together. Both printing and exporting are tried, with an event of another note and
// with one that has no note.
TEST_F(EventosNFTeste, EventoDeOutraNFNaoSaiPorEsta)
{
    const int dona = Autorizada();
    const int outra = Autorizada();
    banco.Executa(QStringLiteral("UPDATE NF SET XML_CANCELADO = '<cancelada/>' WHERE ID IN (%1, %2)").arg(dona).arg(outra));
    const QString chave = Linha(dona)->GetCHAVE();
    NovoNFEventoModel()->adiciona(dona, 1, 1, QDateTime::currentDateTime(), 2, chave, QStringLiteral("j"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"),
                                  ProcEvento(chave, QStringLiteral("110111"), 1,
                                             QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135260000000001"
                                                            "</nProt><xJust>Cancelada por erro nos dados</xJust>")));
    // The owner's event is complete and can be printed, as the end of the test shows, so the
    // refusals come from the wrong note and not from the event.
    const int ev = IdEvento(dona, 1);
    // Evento gravado sem nota também não é desta.
    NovoNFEventoModel()->adiciona(0, 2, 1, QDateTime::currentDateTime(), 2, chave, QStringLiteral("c"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"), ProcEvento(chave, QStringLiteral("110110"), 1, Correcao(1)));
    // The row added with note 0 is looked up by a null ID_NF, which is how an event without a note
    // is stored.
    const int solto = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF_EVENTOS WHERE ID_NF IS NULL")));

    int impressos = 0;
    // The hook receives the prepared report, so the test can count printings without a printer. It
    // is a static member, shared with other tests.
    TDFeReportFortes::VisualizadorImpressao = [&impressos](const TRelatorioPreparado&) { ++impressos; };
    QDir().mkpath(pasta.Arquivo(QStringLiteral("outra")));
    // One message serves both cases and quotes the number of the note that was asked for, not of
    // the one that owns the event.
    const QString recusa = QStringLiteral("Este evento não é da NF nº %1 — nada foi impresso nem exportado.\r\n"
                                          "Abra os eventos da própria nota e escolha de novo.")
                               .arg(Linha(outra)->GetNNF());
    for (const int evento : {ev, solto}) {
        QString msg;
        EXPECT_FALSE(dox->ImprimeEventoNF(outra, evento, 1, msg)) << evento;
        EXPECT_EQ(msg, recusa) << evento;
        EXPECT_FALSE(dox->ExportaEventoNF(outra, evento, 1, pasta.Arquivo(QStringLiteral("outra")), msg)) << evento;
        EXPECT_EQ(msg, recusa) << evento;
    }
    EXPECT_EQ(impressos, 0);
    EXPECT_TRUE(Arquivos(QStringLiteral("outra")).isEmpty()) << Arquivos(QStringLiteral("outra")).join('|').toStdString();

    // Pela própria nota sai normalmente.
    QString msg;
    EXPECT_TRUE(dox->ImprimeEventoNF(dona, ev, 1, msg)) << msg.toStdString();
    EXPECT_EQ(impressos, 1);
    // The hook holds a reference to a local variable of this test, so it must be cleared before
    // the test ends.
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    QDir().mkpath(pasta.Arquivo(QStringLiteral("dona")));
    ASSERT_TRUE(dox->ExportaEventoNF(dona, ev, 1, pasta.Arquivo(QStringLiteral("dona")), msg)) << msg.toStdString();
    EXPECT_TRUE(Arquivos(QStringLiteral("dona")).contains(chave + QStringLiteral("-nfe-cancelada.xml")));
}

TEST_F(EventosNFTeste, SalvaTextoVazioDeixaArquivoVazio)
{
    const QString arquivo = pasta.Arquivo(QStringLiteral("vazio.xml"));
    SalvaTextoEmArquivo(arquivo, QString());
    // Empty text still creates the file, with zero bytes, so empty content does not look like a
    // file that was never written.
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(QFileInfo(arquivo).size(), 0);
    // Missing folders are not created along the way; the failure is raised as an exception, so the
    // caller cannot take it for a completed save.
    EXPECT_THROW(SalvaTextoEmArquivo(pasta.Arquivo(QStringLiteral("nao/existe/x.xml")), QStringLiteral("x")),
                 std::exception);
}

TEST_F(EventosNFTeste, DocumentoDaInutilizacaoEDoCancelamentoNaImpressao)
{
    QList<double> larguras;
    TDFeReportFortes::VisualizadorImpressao = [&larguras](const TRelatorioPreparado& r) {
        // A report without pages is recorded as 0 instead of reading a page that does not exist.
        // For the first document, the width check below would then fail.
        larguras << (r.Paginas.empty() ? 0.0 : r.Paginas.front().Largura);
    };
    const int id = NFCe();
    sefaz.inutilizacao = [](const QString& p) { return RetInut(p, 102); };
    QString msg;
    ASSERT_TRUE(dox->InutilizaNF(id, QStringLiteral("Numero pulado por falha do caixa"), msg)) << msg.toStdString();
    // Asks for the event of type 3, the one InutilizaNF has just stored, so the document is built
    // from the saved XML.
    EXPECT_TRUE(dox->ImprimeEventoNF(id, IdEvento(id, 3), 3, msg)) << msg.toStdString();

    // Cancelamento de NFC-e com o XML guardado sai no rolo.
    const int nfce = Autorizada();
    sefaz.evento = [](const QString& p) { return RetEventos(p, [](int) { return 135; }); };
    ASSERT_TRUE(dox->CancelaNF(nfce, QStringLiteral("Cancelada por erro nos dados do cliente"), msg));
    EXPECT_TRUE(dox->ImprimeEventoNF(nfce, IdEvento(nfce, 1), 1, msg)) << msg.toStdString();
    // Cleared here because the hook refers to larguras, a local list, and the last call below
    // needs no capture.
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    // ASSERT stops the test if a report is missing, since the next lines read positions 0 and 1 of
    // the list.
    ASSERT_EQ(larguras.size(), 2);
    EXPECT_NEAR(larguras[0], 210.0, 1.0); // A4
    EXPECT_LT(larguras[1], 100.0);        // bobina

    // An event id that does not exist gets the same answer as an event without a stored XML.
    EXPECT_FALSE(dox->ImprimeEventoNF(nfce, 999999, 1, msg));
    EXPECT_EQ(msg, QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar."));
}

}  // namespace eventos_nf_test
