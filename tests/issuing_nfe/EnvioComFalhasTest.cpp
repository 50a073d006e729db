// Uma NFC-e de cada vez, transmitida e consultada por uma estação (processo)
// num servidor Firebird de verdade, contra uma autorizadora falsa que guarda o
// que recebe como a de verdade e falha quando o caso manda: resposta perdida,
// consulta sem resposta ou que nega ter a nota, a estação morta depois de
// enviar (antes de gravar a resposta), a conexão recusada. Entre os passos, a
// contingência pode ser ligada; na venda sem comunicação, o caixa emite em
// contingência offline e o envio em segundo plano transmite a nota depois. No fim de cada caso, a autorizadora e o banco
// são conferidos: todo documento que ela guarda é uma NF autorizada com a
// mesma chave, o mesmo digest e o nfeProc; nenhum número com duas chaves;
// nada enviado duas vezes.
//
// O teste pai roda este mesmo executável como estação, só com o teste
// "Estacao" (que sem as variáveis de ambiente não faz nada).
#include "bridge/QuorDoxNF.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "issuing/nfe/controller.nf_substituicao.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "issuing/nfe/model.nf.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/bridge/PonteApoio.h"
#include "platform/ArquivoIni.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/NomeDeTeste.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace envio_com_falhas_test {

namespace {

// TAutorizadoraRoteirizada ties each of these paths to one handler in its constructor. The
// stations take their service addresses from a table built on the SEFAZ variable, so a request
// only meets a handler if that table leads to the same paths.
const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");
const QByteArray RotaEvento = QByteArrayLiteral("/ws/NFeRecepcaoEvento4.asmx");
const QByteArray RotaInutilizacao = QByteArrayLiteral("/ws/NFeInutilizacao4.asmx");

// Returns the first capture group of the first match, so the pattern must have one group. Without
// a match the result is an empty QString and not an error, and a dot in the pattern does not cross
// line breaks.
QString Captura(const QString& texto, const QString& padrao)
{
    return QRegularExpression(padrao).match(texto).captured(1);
}

// Reads the first DigestValue in the text, whether it is a bare NFe or one wrapped in nfeProc. The
// envio test compares it with the digest the fake authorizer took from the request, which ties the
// document in the bank to the one that was authorized.
QString DigestDoXML(const QString& xml)
{
    return Captura(xml, QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).trimmed();
}

// O elemento NFe de um texto (pedido SOAP ou documento guardado), como está.
QString SoONFe(const QString& texto)
{
    // The space after "<NFe" makes the pattern ask for an element with attributes, and
    // DotMatchesEverything lets it span line breaks. The match is greedy, up to the last closing
    // tag, so it expects one NFe per text. With no match it returns an empty string, so two failed
    // extractions would compare equal; the caller therefore also checks that the signed text is
    // not empty.
    return QRegularExpression(QStringLiteral("<NFe [^>]*>.*</NFe>"), QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .captured(0);
}

// Série e número de uma chave.
QString NumeroDaChave(const QString& chave)
{
    // The first 22 digits of a key hold state, year and month, CNPJ and model; the next 12 are the
    // series (3) and the number (9). Series 1 and number 101 give "001000000101". Issuer and model
    // are left out of the comparison, which is enough while all the notes come from one company
    // and one model.
    return chave.mid(22, 12);
}

// The service name goes into the namespace of nfeResultMsg, so each handler passes its own. The
// text is encoded only at the end, because the XML header declares utf-8 and the reasons carry
// accents.
TRespostaHttps Soap(const QString& servico, const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
               servico + QStringLiteral("\">") + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// Builds the protocol of one note. The protocol number goes in only with cStat 100, so a rejection
// such as 204 or 539 carries none. The digest is the caller's choice: Autoriza echoes the one in
// the request, Consulta returns the one stored with the key.
QString ProtNFe(const QString& chave, int cStat, const QString& motivo, const QString& digest)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>") +
           chave + QStringLiteral("</chNFe><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>") +
           (cStat == 100 ? QStringLiteral("<nProt>135260000000001</nProt>") : QString()) + QStringLiteral("<digVal>") +
           digest + QStringLiteral("</digVal><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") +
           motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

// Um servidor que aceita a conexão pela fila do socket e nunca responde, nem
// ao aperto de mão TLS; o endereço "https://127.0.0.1:<porta>" em endereco.
int AbreBuracoNegro(QString& endereco)
{
    // The socket listens but this function never accepts. The kernel completes the TCP connection
    // through the queue, so the client believes it is connected and then waits for a TLS answer
    // that does not come. That differs from a refused connection, which fails at once.
    const int buraco = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof end;
    // The port in the zeroed address is 0, so bind lets the system pick a free one and getsockname
    // reads it back for the address. Parallel tests thus do not fight over a port. On failure the
    // result is -1 and endereco is left as it was.
    if (buraco < 0 || ::bind(buraco, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(buraco, 16) != 0 ||
        ::getsockname(buraco, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
        if (buraco >= 0) ::close(buraco);
        return -1;
    }
    endereco = QStringLiteral("https://127.0.0.1:%1").arg(ntohs(end.sin_port));
    // The caller owns this descriptor and has to close it. It must stay open while a station is
    // using the address, or the silent server turns into a closed connection.
    return buraco;
}

// Espera (até o limite) o descritor ficar legível.
bool Legivel(int fd, int limiteMs)
{
    // On a listening socket, readable means that a connection is waiting to be accepted; on an
    // accepted one, that bytes or the end of the stream have arrived. A timeout, an interrupted
    // poll or an error without POLLIN all return false.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, limiteMs) == 1 && (p.revents & POLLIN) != 0;
}

// GuardaESegura: guarda e fica calada (a resposta viria depois do prazo de
// quem espera); Segura: fica calada sem guardar.
enum class TEnvio { Responde, GuardaEPerde, GuardaEMata, GuardaESegura, Segura };
// Perde closes the connection without an answer, and Segura leaves the client waiting until its
// own time limit. NegaQueTem does answer, with 217, even when the key is stored, which is how a
// case makes the station send the same note again.
enum class TConsulta { Responde, Perde, NegaQueTem, Segura };

// The server holds the connection open and says nothing. The client meets its own time limit here,
// unlike with FecharSemResposta, where it sees the connection close at once.
TRespostaHttps Calada()
{
    TRespostaHttps r;
    r.Segurar = true;
    return r;
}

// A autorizadora dos casos: guarda chave e digest do que autoriza; 204 para
// a chave que já tem, 539 para o número que já tem com outra chave.
class TAutorizadoraRoteirizada {
public:
    // The handlers capture this, so they are registered in the body, when the maps, the mutex and
    // the counters already exist.
    TAutorizadoraRoteirizada()
    {
        m_servidor.RespondeCom(RotaAutorizacao, [this](const TRequisicaoHttps& r) { return Autoriza(r); });
        m_servidor.RespondeCom(RotaConsulta, [this](const TRequisicaoHttps& r) { return Consulta(r); });
        m_servidor.RespondeCom(RotaEvento, [this](const TRequisicaoHttps& r) { return Evento(r); });
        m_servidor.RespondeCom(RotaInutilizacao, [this](const TRequisicaoHttps& r) { return Inutiliza(r); });
    }
    // m_servidor is the first member and so the last to be destroyed. Without this explicit stop,
    // a request arriving during destruction could reach a handler whose maps and mutex are already
    // gone.
    ~TAutorizadoraRoteirizada() { m_servidor.Parar(); }

    bool Ok() const { return m_servidor.Ok(); }
    QString Erro() const { return m_servidor.Erro(); }
    QString Endereco() const { return m_servidor.Endereco(); }

    // Replaces both scripts and restarts their positions, but keeps the stored notes,
    // cancellations and totals. That is how a later step finds what an earlier station left at the
    // authorizer. It has to be called before the station of the step starts.
    void Roteiro(std::vector<TEnvio> envios, std::vector<TConsulta> consultas)
    {
        std::lock_guard<std::mutex> g(m_trava);
        m_envios = std::move(envios);
        m_consultas = std::move(consultas);
        m_nEnvio = m_nConsulta = 0;
    }
    // Set after the station has started and put back to 0 when it ends. It is written without the
    // lock, which is why the field is atomic.
    void EstacaoAtual(qint64 pid) { m_pid = pid; }
    // Hands out a copy taken under the lock, so the test can walk through it while the server is
    // still up.
    QMap<QString, QString> Guardadas()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_guardadas;
    }
    // Counts each authorization request that arrived, including those held, lost or rejected. The
    // total is not reset by Roteiro, so the tests subtract the value from before the case.
    int Envios()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_quantosEnvios;
    }
    // O NFe autorizado de cada chave, como chegou.
    QMap<QString, QString> Documentos()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_documentos;
    }
    int Repetidas()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_repetidas;
    }
    QSet<QString> Canceladas()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_canceladas;
    }
    // Série e número inutilizados ("001000000123").
    QSet<QString> Inutilizados()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_inutilizados;
    }

private:
    // The order decides what each fault means: the request is counted, Segura leaves before
    // anything is stored, then the result is chosen and the note stored, and only after that do
    // the other faults suppress the answer. Moving the storing below them would turn "authorized
    // but answer lost" into "never received".
    TRespostaHttps Autoriza(const TRequisicaoHttps& r)
    {
        const QString corpo = QString::fromUtf8(r.Corpo);
        const QString chave = Captura(corpo, QStringLiteral("Id=\"NFe(\\d{44})\""));
        const QString digest = Captura(corpo, QStringLiteral("<DigestValue>([^<]+)</DigestValue>"));
        std::lock_guard<std::mutex> g(m_trava);
        ++m_quantosEnvios;
        // The last entry of a script repeats for as long as requests keep coming: with one entry
        // the index goes 0, 0, 0, and with two it goes 0, 1, 1. An empty script answers normally.
        // The position is read and advanced under m_trava.
        const TEnvio falta = m_envios.empty() ? TEnvio::Responde : m_envios[std::min(m_nEnvio++, m_envios.size() - 1)];
        // The note has been counted but not stored. A later query gets 217 for it and a request to
        // void its number can be accepted.
        if (falta == TEnvio::Segura) return Calada();
        int cStat = 100;
        QString motivo = QStringLiteral("Autorizado o uso da NF-e");
        // A key already held is a repeat: it gets 204 and adds to m_repetidas, and the stored
        // digest and document stay those of the first request. A case can thus demand the exact
        // number of repeats it provokes.
        if (m_guardadas.contains(chave)) {
            ++m_repetidas;
            cStat = 204;
            motivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nRec:351000000000001]");
        } else {
            // A new key is compared by series and number with the stored ones. If number 101 is
            // already held under another key, the answer is 539 with the held key in its text, and
            // the new document is not stored.
            for (auto it = m_guardadas.cbegin(); it != m_guardadas.cend(); ++it)
                if (NumeroDaChave(it.key()) == NumeroDaChave(chave)) {
                    cStat = 539;
                    motivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso "
                                            "[chNFe:%1][nRec:351000000000001]")
                                 .arg(it.key());
                }
        }
        // Only an authorization changes the stored state. Both maps are filled together, so they
        // have the same keys.
        if (cStat == 100) {
            m_guardadas.insert(chave, digest);
            m_documentos.insert(chave, SoONFe(corpo));
        }
        // The note is already stored here, so the station runs out of time without knowing that it
        // was authorized. This is what leads to the cancellation by substitution in the counter
        // cases.
        if (falta == TEnvio::GuardaESegura) return Calada();
        // The station is killed while it waits for the answer, after the note was stored and
        // before it can record any result. The test on m_pid matters: kill with pid 0 would signal
        // the whole process group, this test included.
        if (falta == TEnvio::GuardaEMata && m_pid > 0) ::kill(pid_t(m_pid), SIGKILL);
        // Segura and GuardaESegura have already returned, so what gets here is GuardaEPerde or
        // GuardaEMata. Both drop the connection with the note stored.
        if (falta != TEnvio::Responde) {
            TRespostaHttps perdida;
            perdida.FecharSemResposta = true;
            return perdida;
        }
        // The outer cStat 104 only says that the batch was processed. The fate of the note is in
        // the cStat inside protNFe, so a rejection also travels in a 104 envelope.
        return Soap(QStringLiteral("NFeAutorizacao4"),
                    QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2"
                                   "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote "
                                   "processado</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>") +
                        ProtNFe(chave, cStat, motivo, digest) + QStringLiteral("</retEnviNFe>"));
    }
    // Queries follow their own script and position, independent of the authorization ones. With
    // {NegaQueTem, Responde}, the first query denies the note and all the later ones tell what is
    // stored.
    TRespostaHttps Consulta(const TRequisicaoHttps& r)
    {
        const QString chave = Captura(QString::fromUtf8(r.Corpo), QStringLiteral("<chNFe>(\\d{44})</chNFe>"));
        std::lock_guard<std::mutex> g(m_trava);
        const TConsulta falta =
            m_consultas.empty() ? TConsulta::Responde : m_consultas[std::min(m_nConsulta++, m_consultas.size() - 1)];
        if (falta == TConsulta::Perde) {
            TRespostaHttps perdida;
            perdida.FecharSemResposta = true;
            return perdida;
        }
        if (falta == TConsulta::Segura) return Calada();
        // The denial makes this false even for a stored key. A cancelled note must also be a known
        // one, so the outcomes are 101 for cancelled, 100 for authorized and 217 for the rest. A
        // cancelled note still carries its authorization protocol with cStat 100.
        const bool tem = falta == TConsulta::Responde && m_guardadas.contains(chave);
        const bool cancelada = tem && m_canceladas.contains(chave);
        return Soap(QStringLiteral("NFeConsultaProtocolo4"),
                    QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>"
                                   "2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                   "<cUF>35</cUF><dhRecbto>2026-12-13T09:40:00-03:00</dhRecbto><chNFe>")
                            .arg(cancelada ? 101 : tem ? 100 : 217)
                            .arg(cancelada ? QStringLiteral("Cancelamento de NF-e homologado")
                                 : tem     ? QStringLiteral("Autorizado o uso da NF-e")
                                           : QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ")) +
                        chave + QStringLiteral("</chNFe>") +
                        (tem ? ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), m_guardadas.value(chave))
                             : QString()) +
                        QStringLiteral("</retConsSitNFe>"));
    }

    // Só o cancelamento por substituição: a nota autorizada, citando outra NFC-e
    // autorizada como substituta.
    TRespostaHttps Evento(const TRequisicaoHttps& r)
    {
        // Accepts or refuses the event from the stored state alone: the signature is not examined
        // here but later, by ConfereXMLsGuardados, on what the bank kept.
        const QString corpo = QString::fromUtf8(r.Corpo);
        const QString chave = Captura(corpo, QStringLiteral("<chNFe>(\\d{44})</chNFe>"));
        const QString tipo = Captura(corpo, QStringLiteral("<tpEvento>(\\d+)</tpEvento>"));
        const QString ref = Captura(corpo, QStringLiteral("<chNFeRef>(\\d{44})</chNFeRef>"));
        std::lock_guard<std::mutex> g(m_trava);
        int cStat = 135;
        QString motivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        // Both notes must be authorized and the substitute must not itself be cancelled, otherwise
        // the sale would end up with no valid document. This is tested before the repeat, so a
        // second request with a bad substitute gets 690 and one with a good substitute gets 573.
        if (tipo != QLatin1String("110112") || !m_guardadas.contains(chave) || !m_guardadas.contains(ref) ||
            m_canceladas.contains(ref)) {
            cStat = 690;
            motivo = QStringLiteral("Rejeição: NFC-e substituta inexistente ou não autorizada");
        } else if (m_canceladas.contains(chave)) {
            cStat = 573;
            motivo = QStringLiteral("Rejeição: Duplicidade de evento");
        }
        // Only a registered event cancels the note. From then on Consulta answers 101 for it, and
        // it no longer serves as a substitute for another.
        if (cStat == 135) m_canceladas.insert(chave);
        return Soap(QStringLiteral("NFeRecepcaoEvento4"),
                    QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>"
                                   "%1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao>"
                                   "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento "
                                   "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>"
                                   "35</cOrgao><cStat>%2</cStat><xMotivo>%3</xMotivo><chNFe>%4</chNFe><tpEvento>%5"
                                   "</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-13T10:00:05-03:00"
                                   "</dhRegEvento>")
                            .arg(Captura(corpo, QStringLiteral("<idLote>(\\d+)</idLote>")))
                            .arg(cStat)
                            .arg(motivo, chave, tipo) +
                        (cStat == 135 ? QStringLiteral("<nProt>135260000000901</nProt>") : QString()) +
                        QStringLiteral("</infEvento></retEvento></retEnvEvento>"));
    }
    // Treats the request as being for a single number: nNFIni decides the result, while nNFFin is
    // only echoed in the answer. A number already used by a stored note is refused with 241, and
    // one already voided with 563.
    TRespostaHttps Inutiliza(const TRequisicaoHttps& r)
    {
        const QString p = QString::fromUtf8(r.Corpo);
        // QString::arg replaces both occurrences of %1, so the name fills the opening and the
        // closing tag. A tag that is not in the request gives an empty text, which toInt then
        // turns into 0.
        auto tag = [&p](const char* nome) {
            return Captura(p, QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(nome)));
        };
        // Pads series and number to 3 and 9 digits to get the form NumeroDaChave returns. Series
        // "1" and number "101" become "001000000101", which can be compared directly with the
        // slice of a key.
        const QString numero = QStringLiteral("%1%2").arg(tag("serie").toInt(), 3, 10, QLatin1Char('0'))
                                   .arg(tag("nNFIni").toInt(), 9, 10, QLatin1Char('0'));
        std::lock_guard<std::mutex> g(m_trava);
        int cStat = 102;
        QString motivo = QStringLiteral("Inutilização de número homologado");
        for (auto it = m_guardadas.cbegin(); it != m_guardadas.cend(); ++it)
            if (NumeroDaChave(it.key()) == numero) {
                cStat = 241;
                motivo = QStringLiteral("Rejeição: Um número da faixa já foi utilizado");
            }
        if (cStat == 102 && m_inutilizados.contains(numero)) {
            cStat = 563;
            motivo = QStringLiteral("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização");
        }
        // Only an accepted request is recorded, so m_inutilizados and the numbers of m_guardadas
        // do not overlap as long as the voiding comes second. Autoriza does not look at this set;
        // the counter test checks the overlap at the end.
        if (cStat == 102) m_inutilizados.insert(numero);
        return Soap(QStringLiteral("NFeInutilizacao4"),
                    QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut>"
                                   "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                   "<cUF>35</cUF><ano>%3</ano><CNPJ>%4</CNPJ><mod>%5</mod><serie>%6</serie><nNFIni>%7"
                                   "</nNFIni><nNFFin>%8</nNFFin><dhRecbto>2026-12-13T10:00:05-03:00</dhRecbto>")
                            .arg(cStat)
                            .arg(motivo, tag("ano"), tag("CNPJ"), tag("mod"), tag("serie"), tag("nNFIni"),
                                 tag("nNFFin")) +
                        (cStat == 102 ? QStringLiteral("<nProt>135260000000321</nProt>") : QString()) +
                        QStringLiteral("</infInut></retInutNFe>"));
    }

    TServidorHttpsFalso m_servidor;
    // Guards the scripts, positions, maps, sets and totals below, which the handlers change while
    // the test reads them. m_pid is the exception and relies on being atomic.
    std::mutex m_trava;
    std::vector<TEnvio> m_envios;
    std::vector<TConsulta> m_consultas;
    size_t m_nEnvio = 0, m_nConsulta = 0;
    std::atomic<qint64> m_pid{0};
    QMap<QString, QString> m_guardadas; // chave -> digest
    QMap<QString, QString> m_documentos; // chave -> NFe recebido
    QSet<QString> m_canceladas;
    QSet<QString> m_inutilizados;
    int m_quantosEnvios = 0;
    int m_repetidas = 0;
};

class EnvioComFalhas : public TesteComDialogos {
protected:
    // Runs once after the last test of the suite and stops the Firebird server the tests share.
    // The parameterized fixtures below inherit it, so their suites end in the same way.
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// A estação: transmite ou consulta a NF do ambiente e escreve o que viu numa
// linha "envio_estacao <ok> <cStat> <motivo>".
TEST_F(EnvioComFalhas, Estacao)
{
    // This test is the body of the child process. The parent starts the same executable with a
    // filter on this name and passes its orders through variables; without them the connection is
    // not set up and the test is skipped. The result leaves through one printed line, because
    // parent and child share no memory.
    if (!TOutraEstacao::ConectaBancoComoFilho())
        GTEST_SKIP() << "só roda como estação do teste de envio com falhas";
    // ESTACAO: o arquivo da identidade da estação (cada passo é o mesmo caixa,
    // aberto de novo).
    if (!TOutraEstacao::Variavel("ESTACAO").isEmpty()) {
        // QFile::copy does not overwrite, so this fails if the folder already has an identity
        // file. It therefore has to run before anything in this process could create one.
        ASSERT_TRUE(QFile::copy(TOutraEstacao::Variavel("ESTACAO"), QDir(PastaPrograma()).filePath(QStringLiteral("Estacao.id"))));
    }
    {
        // A estação tem a "Chave Cifra" da que gravou o CSC (copiada para o
        // seu Config.ini, como numa instalação com várias estações).
        TArquivoIni ini(TConfig::CaminhoArquivo());
        // The key goes to the ini file, and is saved, before IniciaConfig and CarregaConfig,
        // because the CSC recorded by the parent was encrypted with it.
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), TOutraEstacao::Variavel("CHAVE_CIFRA"));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    // From here to the contingency flag, the station sets what belongs to this process: user,
    // certificate, folders and contingency. State, environment and CSC are not set here; they come
    // from what the parent recorded, through CarregaConfig.
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(TOutraEstacao::Variavel("PFX"));
    Config->SetNFSenhaCert(TOutraEstacao::Variavel("SENHA_PFX"));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    Config->SetNFContingencia(TOutraEstacao::Inteiro("CONTINGENCIA") == 1);
    const QString endereco = TOutraEstacao::Variavel("SEFAZ"), ca = TOutraEstacao::Variavel("CA");
    // The address and the CA path are captured by value, because the hook outlives this statement
    // and is called for components created later. The CA makes the station accept the certificate
    // of the fake server. The hook is removed at the end of the test.
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
        // As falhas do roteiro fecham a conexão sem resposta: nenhuma depende
        // do tempo esgotar. A espera larga só cobre a máquina ocupada (sob
        // carga, 5 s viravam "Connection Time Out" e um envio que não chegou).
        c.Configuracoes().WebServices().SetTimeOut(60000);
    });
    // Waits the program asks for return at once, so the pauses between attempts add no time to the
    // test. The outcome is decided by the script and not by the clock.
    DefineEspera([](int) {});
    RegistraPonteNF();
    const int id = TOutraEstacao::Inteiro("NF");
    bool ok = false;
    int cStat = 0;
    QString motivo;
    // An exception is turned into text, so the parent still receives a line with ok at 0 and a
    // reason, instead of only a failed process.
    try {
        if (TOutraEstacao::Variavel("ACAO") == QLatin1String("consultar")) {
            ok = NovoNFController()->Consulta(id);
            motivo = dialogos.Mensagens().join(QLatin1Char(' '));
        } else if (TOutraEstacao::Variavel("ACAO") == QLatin1String("venda")) {
            // O caixa fecha a venda: sem CPF, e aceita a contingência se a
            // SEFAZ não puder ser alcançada. O DANFCe vira PDF na pasta.
            Config->SetDANFCeSaida(2);
            // The replacement viewer does nothing, so no window opens in a process without a user.
            // It is set back to null after the sale because it is a static hook.
            TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
            // The answers are queued before Transmite, since the dialogs ask for them during the
            // call: first an empty document, then yes to the contingency.
            dialogos.RespondeDoc(QString()).RespondeConfirma(true);
            ok = NovoNFController()->Transmite(id);
            TDFeReportFortes::VisualizadorImpressao = nullptr;
            std::shared_ptr<INF> nf;
            // The note is read again after the sale because the key may change when it goes into
            // contingency. The PDF is looked for under the key now in the bank, so danfce=1 means
            // the printed document is the current one.
            NovoNFModel()->find(id, nf);
            const bool danfce = QFile::exists(QDir(PastaPrograma()).filePath(
                QStringLiteral("Documentos/DANFCe/") + nf->GetCHAVE().trimmed() + QStringLiteral("-nfe.pdf")));
            motivo = QStringLiteral("danfce=%1 ").arg(danfce ? 1 : 0) + dialogos.Mensagens().join(QLatin1Char(' '));
        } else if (TOutraEstacao::Variavel("ACAO") == QLatin1String("balcao")) {
            // A venda no caixa (o ID é o da venda), com o prazo do caixa curto:
            // sem CPF, e o Enter na pergunta da contingência.
            Config->SetDANFCeSaida(2);
            Config->SetNFCePrazoBalcao(TOutraEstacao::Inteiro("PRAZO"));
            TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
            dialogos.RespondeDoc(QString()).RespondeConfirma(true);
            // In this branch id is a sale and not an NF: the note is created here from the sale,
            // with model 65 (NFC-e).
            ok = NovoNFController()->EmiteDaVenda(id, 65, QString());
            TDFeReportFortes::VisualizadorImpressao = nullptr;
            int idNF = 0, modelo = 0, numero = 0;
            QDate data;
            // The sale may end in a different note from the one it began with, when the first gets
            // no answer in time. The link is therefore read after the emission, and the key
            // printed in the line is that of the note the sale was left with.
            NovoNFModel()->vendaVinculada(id, idNF, modelo, numero, data);
            std::shared_ptr<INF> nf;
            NovoNFModel()->find(idNF, nf);
            const QString chave = nf->GetCHAVE().trimmed();
            const bool danfce = QFile::exists(QDir(PastaPrograma()).filePath(
                QStringLiteral("Documentos/DANFCe/") + chave + QStringLiteral("-nfe.pdf")));
            motivo = QStringLiteral("danfce=%1 chave=%2 ").arg(danfce ? 1 : 0).arg(chave) +
                     dialogos.Mensagens().join(QLatin1Char(' '));
        } else if (TOutraEstacao::Variavel("ACAO") == QLatin1String("resolver")) {
            const TResolucaoSubstituicoes r = ResolveSubstituicoesNF();
            // Success means that nothing is left waiting, so a run with no substitution to resolve
            // also counts as success. The text tells the two situations apart by its totals.
            ok = r.Aguardando == 0;
            motivo = QStringLiteral("canceladas=%1 inutilizadas=%2 aguardando=%3")
                         .arg(r.Canceladas)
                         .arg(r.Inutilizadas)
                         .arg(r.Aguardando);
        } else if (TOutraEstacao::Variavel("ACAO") == QLatin1String("enviador")) {
            TEnvioContingencia envio;
            if (!TOutraEstacao::Variavel("PRAZO_POSSE").isEmpty()) envio.DefinePrazoPosse(TOutraEstacao::Inteiro("PRAZO_POSSE"));
            const TRodadaContingencia r = envio.Rodada();
            // Success asks for at least one authorized note, so a round without communication
            // gives 0 here and exit code 0 for the process. The parent can tell a round that found
            // no way through from a station that broke.
            ok = r.Autorizadas > 0;
            motivo = QStringLiteral("autorizadas=%1 sem_comunicacao=%2 recusadas=%3 ocupadas=%4")
                         .arg(r.Autorizadas)
                         .arg(r.SemComunicacao)
                         .arg(r.Recusadas)
                         .arg(r.Ocupadas);
        } else {
            // The remaining action, "transmitir", goes through the bridge, and it is the only
            // branch that fills cStat. In the others it stays 0, which is why the parent expects a
            // sale to begin with "1 0 ".
            TRetornoNF r;
            ok = TDoxTools().TransmiteNF(id, r);
            cStat = r.cStat;
            motivo = r.xMotivo;
        }
    } catch (const std::exception& e) {
        motivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    // The parent reads the output line by line, so line breaks in the messages are flattened;
    // otherwise the rest of the reason would be lost. A sale that went well prints something like
    // "envio_estacao 1 0 danfce=1 ...".
    std::printf("envio_estacao %d %d %s\n", ok ? 1 : 0, cStat,
                motivo.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString()).toUtf8().constData());
    std::fflush(stdout);

    // The hooks, the configuration and the connection parameters are global to the process. They
    // are undone before the connections are released, so that nothing set for this station remains
    // behind.
    DefinePonteNF(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesBanco();
}

// Todo XML guardado no banco é válido pelo esquema oficial e tem a
// assinatura conferida: o nfeProc de cada NF autorizada ou cancelada, e cada
// evento e inutilização registrados.
void ConfereXMLsGuardados(TPastaTemporaria& pasta)
{
    struct TGuardado {
        QString nome, xml, id;
    };
    std::vector<TGuardado> guardados;
    {
        TQuorDB db;
        // Situation 2 is an authorized note and 4 a cancelled one; both must have kept their
        // nfeProc. A voided note (6) has no authorized document, and its XML is found in
        // NF_EVENTOS.
        db.Query.SetSQL(QStringLiteral("SELECT ID, XML FROM NF WHERE SITUACAO IN (2, 4) ORDER BY ID"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next())
            guardados.push_back({QStringLiteral("NF %1").arg(db.Query.Fields(0).AsInteger()),
                                 db.Query.Fields(1).AsString(), QStringLiteral("infNFe")});
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral("SELECT ID_NF, TIPO, XML FROM NF_EVENTOS ORDER BY ID"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) {
            // Type 3 is the voiding of a number, whose signed element is infInut; the others are
            // events signed on infEvento. The wrong name would make the signature check look for
            // an element that is not there.
            const int tipo = db.Query.Fields(1).AsInteger();
            guardados.push_back({QStringLiteral("evento tipo %1 da NF %2").arg(tipo).arg(db.Query.Fields(0).AsInteger()),
                                 db.Query.Fields(2).AsString(),
                                 tipo == 3 ? QStringLiteral("infInut") : QStringLiteral("infEvento")});
        }
        db.Query.Close();
        db.Conexao.Commit();
    }
    // The documents were copied to memory first, so the connections can be released before the
    // slower validation starts.
    LiberaConexoesBanco();
    for (const TGuardado& g : guardados) {
        SCOPED_TRACE(g.nome.toStdString());
        // The function returns the errors as text, so an empty result means a valid document. On
        // failure only the first 300 characters are shown, enough to see which document it is.
        EXPECT_EQ(ErrosPeloEsquemaDoDocumento(g.xml), QString()) << g.xml.left(300).toStdString();
        const QString assinatura = ApoioComponenteNFe::Xmlsec(pasta, g.xml, g.id);
        // "pular" means that the signature could not be checked in this environment. The schema
        // check above still counts, so the document is not skipped altogether.
        if (assinatura != QStringLiteral("pular")) {
            EXPECT_EQ(assinatura, QString());
        }
    }
}

// INSERT ... RETURNING ID confirmado; devolve o ID.
int Insere(const QString& sql)
{
    // The statement must end in RETURNING ID: it is run with Open because it yields a row. The
    // commit comes before the return so that a station, which is another process with its own
    // connection, can see the record.
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    return id;
}

// Um caso da tabela por teste (um processo no ctest): os casos rodam em
// paralelo, cada um com o seu banco e a sua autorizadora.
template <typename TCaso>
std::string NomeDoCaso(const testing::TestParamInfo<TCaso>& info)
{
    // GoogleTest accepts only plain letters and digits in these names, while the case names have
    // spaces, accents and punctuation. Two cases must not end up with the same converted name.
    return NomeDeTeste(QString::fromUtf8(info.param.nome));
}

// One step is one station process, from start to end. The fields with defaults come last so that a
// case can leave them out. When the station talks to a closed port or to the silent server, the
// scripts are not consumed, because nothing reaches the authorizer.
struct TPassoEnvio {
    const char* acao;   // "transmitir", "consultar", "venda" (o caixa) ou "enviador" (uma rodada do envio em segundo plano)
    bool contingencia;
    bool recusada;      // a estação fala com uma porta fechada (conexão recusada)
    std::vector<TEnvio> envios;
    std::vector<TConsulta> consultas;
    // A estação fala com o buraco negro e é morta (SIGKILL) no aperto de
    // mão TLS, com a versão já gravada e nenhum byte do pedido enviado.
    bool mortaAntesDoPedido = false;
    int prazoPosse = -1; // segundos; -1: o do programa
    const char* viu = ""; // o que a linha da estação tem de dizer
};
struct TCasoEnvio {
    const char* nome;
    std::vector<TPassoEnvio> passos;
    int envios; // pedidos de autorização que chegaram à autorizadora
    bool contingencia = false; // a nota sai em contingência offline na venda
    int repetidas = 0; // pedidos repetidos que a autorizadora recebeu
};
// The 204 case, traced: the first station's note is stored, but the answer and the query are lost
// (1 request). The second station's query denies having the note, so it sends again (2 requests)
// and gets 204 (1 repeat). The next query confirms the note. Hence envios 2 and repetidas 1, while
// the bank still ends with one authorized note.
std::vector<TCasoEnvio> CasosDeEnvio()
{
    // Only requests that reach the authorizer are counted. In the offline case the sale and the
    // first round meet a refused connection (0 and 0) and the last round delivers (1), so envios
    // is 1 for three steps.
    return {
        {"resposta perdida, depois Transmitir",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"resposta perdida, contingência e Transmitir",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", true, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"estação morta entre o envio e a gravação, contingência e Consultar",
         {{"transmitir", false, false, {TEnvio::GuardaEMata}, {TConsulta::Responde}},
          {"consultar", true, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"204 depois de uma consulta inconclusiva",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::NegaQueTem, TConsulta::Responde}}},
         2,
         false,
         1}, // o reenvio depois da consulta que negou ter a nota
        {"conexão recusada, depois Transmitir",
         {{"transmitir", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"SEFAZ fora do ar com contingência: DANFCe na venda, o mesmo documento autorizado depois",
         {{"venda", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", false, true, {TEnvio::Responde}, {TConsulta::Responde}, false, -1,
           "autorizadas=0 sem_comunicacao=1"},
          {"enviador", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1,
         true},
        // A conexão da morta sai do servidor: a posse dela está livre na
        // hora, sem esperar o prazo.
        {"estação morta antes de o pedido sair: outra estação retoma a posse na hora",
         {{"venda", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", false, false, {TEnvio::Responde}, {TConsulta::Responde}, true},
          {"enviador", false, false, {TEnvio::Responde}, {TConsulta::Responde}, false, -1,
           "autorizadas=1 sem_comunicacao=0 recusadas=0 ocupadas=0"}},
         1,
         true},
    };
}

// GoogleTest finds this function by the namespace of the type, so it must stay next to TCasoEnvio.
// Without it a failure would show the bytes of the structure instead of the case name.
void PrintTo(const TCasoEnvio& c, std::ostream* os)
{
    *os << c.nome;
}

class EnvioComFalhasCaso : public EnvioComFalhas, public testing::WithParamInterface<TCasoEnvio> {};

// Creates one note, runs the steps of the case one station at a time, and then compares three
// accounts of it: what the authorizer stored, what the bank says and what the stations printed.
// The steps must run in sequence, since each depends on the state the previous one left in the
// bank and at the authorizer.
TEST_P(EnvioComFalhasCaso, CadaDocumentoAutorizadoUmaVezENoBanco)
{
    // The station is this same executable, so the guard keeps a child from starting stations of
    // its own.
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TAutorizadoraRoteirizada sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();

    // Uma estação morre no meio do envio: o banco grava como o do programa,
    // com a gravação forçada.
    TBancoTeste banco(*servidor, true, TGravacao::Forcada);
    IniciaConfig();
    Config->SetUF(QStringLiteral("SP"));
    Config->SetNFTipoCert(0);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
    EmpresaTesteNasConfiguracoes();
    // The key is read only after SetNFCSC, since it is the one that encrypted the CSC. Each
    // station receives it through CHAVE_CIFRA; with a different key it could not read the CSC.
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    // The parent gives up its configuration and connections here. From now on the settings are
    // used by the stations, each of which loads its own.
    Config.reset();
    LiberaConexoesBanco();

    QString enderecoBuraco;
    const int buraco = AbreBuracoNegro(enderecoBuraco);
    ASSERT_GE(buraco, 0);

    int numero = 100;
    const TCasoEnvio& caso = GetParam();
    {
        SCOPED_TRACE(caso.nome);
        const int enviosAntes = sefaz.Envios();
        // NFC-e de 15,00 com dois itens, paga em dinheiro.
        const int id = Insere(
            QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO, NATOP, VPROD, "
                           "VNF, FINNFE, TPNF, CRT, IDDEST, INDFINAL, INDPRES) VALUES (65, '1', %1, 0, CURRENT_DATE, "
                           "CURRENT_TIME, 'VENDA', 15, 15, 1, 1, 0, 1, 1, 1) RETURNING ID")
                .arg(++numero));
        // The two items add up to 15, the same as VPROD and VNF of the note and the payment
        // recorded below. These three places have to change together, or the totals of the
        // document no longer match.
        for (const char* vprod : {"10", "5"}) {
            const int item = Insere(
                QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, CPROD, XPROD, NCM, CFOP, UCOM, QCOM, VUNCOM, "
                               "VPROD, VDESC, UTRIB, QTRIB, VUNTRIB, INDTOT, ORIG, CSOSN_CST) VALUES (%1, 1, '1', "
                               "'PRODUTO', '22021000', '5102', 'UN', 1, %2, %2, 0, 'UN', 1, %2, 1, 0, 102) RETURNING ID")
                    .arg(id)
                    .arg(QLatin1String(vprod)));
            banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
            banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COFINS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
        }
        banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, VTROCO) VALUES (%1, 1, 15, 0)").arg(id));
        LiberaConexoesBanco();

        QStringList saidas;
        for (const TPassoEnvio& passo : caso.passos) {
            // Loaded before the station starts, so that its first request already finds the right
            // script.
            sefaz.Roteiro(passo.envios, passo.consultas);
            if (passo.prazoPosse >= 0) {
                // A posse da estação morta passa do prazo pelo relógio do
                // servidor (o mesmo que a retomada lê).
                for (int i = 0; i < 100 && banco.Inteiro(QStringLiteral(
                                               "SELECT COALESCE(MIN(DATEDIFF(SECOND FROM TENTATIVA TO "
                                               "CURRENT_TIMESTAMP)), 0) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO "
                                               "= 0").arg(id)) <= passo.prazoPosse;
                     ++i)
                    QThread::msleep(50);
                LiberaConexoesBanco();
            }
            TOutraEstacao estacao(*servidor, banco.Parametros().LocalBanco);
            QProcess& p = estacao.Processo();
            // A refused connection takes precedence, then the silent server, and otherwise the
            // authorizer. The first two never touch sefaz, so they do not change its counters.
            estacao.Variavel(QStringLiteral("SEFAZ"), passo.recusada             ? QStringLiteral("https://127.0.0.1:9")
                                                      : passo.mortaAntesDoPedido ? enderecoBuraco
                                                                                 : sefaz.Endereco());
            if (passo.prazoPosse >= 0) estacao.Variavel(QStringLiteral("PRAZO_POSSE"), QString::number(passo.prazoPosse));
            estacao.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
            estacao.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
            estacao.Variavel(QStringLiteral("CA"), TServidorHttpsFalso::ArquivoCAServidor());
            estacao.Variavel(QStringLiteral("NF"), QString::number(id));
            estacao.Variavel(QStringLiteral("ACAO"), QString::fromLatin1(passo.acao));
            estacao.Variavel(QStringLiteral("CONTINGENCIA"), passo.contingencia ? QStringLiteral("1") : QStringLiteral("0"));
            estacao.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
            IdDaEstacao();
            estacao.Variavel(QStringLiteral("ESTACAO"), pasta.Arquivo(QStringLiteral("Estacao.id")));
            estacao.Inicia(QStringLiteral("EnvioComFalhas.Estacao"));
            ASSERT_TRUE(p.waitForStarted(30000));
            // The pid is known only after the start. The station still has to connect to the bank
            // and sign before its request goes out, so the value is in place when GuardaEMata
            // needs it.
            sefaz.EstacaoAtual(p.processId());
            if (passo.mortaAntesDoPedido) {
                // A estação conectou e mandou o começo do aperto de mão TLS:
                // a versão já está gravada e "enviando", e nada do pedido saiu.
                const int limite = 60000 * FatorTempoTeste();
                // The limit grows with FatorTempoTeste, for slow machines. It only bounds a
                // failure: normally the wait ends as soon as the station connects.
                ASSERT_TRUE(Legivel(buraco, limite)) << "a estação não conectou";
                // Takes the connection out of the queue so that its bytes can be watched. Nothing
                // is written to it, so the station stays blocked in the handshake while the bank
                // is inspected.
                const int conexao = ::accept(buraco, nullptr, nullptr);
                ASSERT_GE(conexao, 0);
                EXPECT_TRUE(Legivel(conexao, limite)) << "o aperto de mão TLS não começou";
                // Checked while the station is alive and blocked: the offline version has one send
                // still open (RESULTADO 0) and the note is in situation 1, not yet 2. This proves
                // that the record is written before the network is used, which the next station
                // depends on.
                EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO = "
                                                       "0 AND TPEMIS = 9").arg(id)),
                          1);
                EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
                LiberaConexoesBanco();
                // The process is killed before the connection is closed. In the other order the
                // station would see the connection drop, treat it as a failure and possibly record
                // a result, and the case would no longer be that of a dead station.
                p.kill();
                ::close(conexao);
            }
            ASSERT_TRUE(p.waitForFinished(180000));
            // With 0 the handler kills nobody. The finished process's number may be reused by the
            // system, so it must not stay registered.
            sefaz.EstacaoAtual(0);
            const QString saida = QString::fromUtf8(p.readAll());
            // Only the first entry of the script is looked at, so GuardaEMata has to come first in
            // the step for the death to be expected.
            const bool morta = passo.mortaAntesDoPedido || (!passo.envios.empty() && passo.envios.front() == TEnvio::GuardaEMata);
            if (morta) {
                // QProcess reports an end by signal as CrashExit. A normal exit here would mean
                // that the station got past the point where it had to die.
                EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << saida.toStdString();
            }
            else EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
            QString linhaEstacao;
            // The output also has the lines of GoogleTest, so only the one with the prefix counts,
            // and the last if there were several. The prefix with its space has 14 characters,
            // hence mid(14), which leaves "1 0 danfce=1 ..." for example.
            for (const QString& linha : saida.split(QLatin1Char('\n')))
                if (linha.startsWith(QLatin1String("envio_estacao "))) linhaEstacao = linha.mid(14).trimmed();
            EXPECT_TRUE(linhaEstacao.contains(QString::fromUtf8(passo.viu))) << linhaEstacao.toStdString();
            // A killed station prints no result, so it adds no entry. The checks on the first and
            // last output count on this.
            if (!morta) saidas << linhaEstacao;
        }
        const QString visto = saidas.join(QLatin1Char('\n'));

        // A autorizadora contra o banco.
        EXPECT_EQ(sefaz.Envios() - enviosAntes, caso.envios) << visto.toStdString();
        const QMap<QString, QString> guardadas = sefaz.Guardadas();
        QMap<QString, QString> porNumero;
        for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
            // A number may appear under one key only. Number 101 authorized under both the normal
            // and the offline key would be the same sale registered twice.
            EXPECT_FALSE(porNumero.contains(NumeroDaChave(it.key()))) << "número autorizado duas vezes";
            porNumero.insert(NumeroDaChave(it.key()), it.key());
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT SITUACAO, XML FROM NF WHERE CHAVE = :CHAVE"));
            db.Query.ParamByName(QStringLiteral("CHAVE")).SetString(it.key());
            db.Query.Open();
            // An authorized key unknown to the bank is the worst outcome the cases look for, a
            // note the shop does not know about. It stops the test here, as there is no row to
            // compare.
            ASSERT_FALSE(db.Query.Eof()) << "a autorizadora tem a chave " << it.key().toStdString() << " e o banco não";
            EXPECT_EQ(db.Query.Fields(0).AsInteger(), 2) << visto.toStdString();
            const QString xml = db.Query.Fields(1).AsString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << visto.toStdString();
            // Equal digests show that the nfeProc in the bank wraps the very document that was
            // authorized, and not a version generated again with the same key.
            EXPECT_EQ(DigestDoXML(xml), it.value());
            // Moves past the first row: a second one would mean two notes in the bank sharing a
            // key.
            db.Query.Next();
            EXPECT_TRUE(db.Query.Eof()) << "duas NF com a mesma chave";
            db.Query.Close();
            db.Conexao.Commit();
        }
        LiberaConexoesBanco();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2) << visto.toStdString();
        // RESULTADO 0 is a send without an outcome. None may remain, including the one a killed
        // station left open, which the following station has to settle.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO = 0").arg(id)), 0);
        if (caso.contingencia) {
            // O DANFCe saiu na venda, a nota é a offline, e o que a
            // autorizadora tem é o texto assinado na venda, byte a byte, o
            // mesmo que está no nfeProc (só o protocolo a mais).
            // Uma saída por passo (a estação morta não deixa a sua); a última
            // é a da autorização.
            const auto vivos = std::count_if(caso.passos.begin(), caso.passos.end(),
                                             [](const TPassoEnvio& p) { return !p.mortaAntesDoPedido; });
            ASSERT_EQ(saidas.size(), vivos);
            EXPECT_TRUE(saidas[0].startsWith(QStringLiteral("1 0 danfce=1 "))) << saidas[0].toStdString();
            EXPECT_TRUE(saidas.back().startsWith(QStringLiteral("1 "))) << saidas.back().toStdString();
            // The note ends as offline (9) and with a single offline version in NF_ENVIOS. The
            // later rounds must send again what was signed at the sale, since the customer already
            // holds the DANFCe of that key.
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT TPEMIS FROM NF WHERE ID = %1").arg(id)), 9);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND TPEMIS = 9").arg(id)), 1);
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT E.CHAVE, E.XML, N.XML FROM NF_ENVIOS E INNER JOIN NF N ON N.ID = "
                                           "E.ID_NF WHERE E.ID_NF = :ID AND E.TPEMIS = 9"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            ASSERT_FALSE(db.Query.Eof());
            const QString chave = db.Query.Fields(0).AsString().trimmed();
            const QString assinado = SoONFe(db.Query.Fields(1).AsString());
            const QString nfeProc = db.Query.Fields(2).AsString();
            db.Query.Close();
            db.Conexao.Commit();
            LiberaConexoesBanco();
            // An offline document must state when the contingency began. Together with the next
            // check, this also keeps the two comparisons below from passing on empty texts.
            EXPECT_TRUE(assinado.contains(QStringLiteral("<dhCont>")));
            EXPECT_FALSE(assinado.isEmpty());
            // Signed at the sale, received by the authorizer and kept in the nfeProc: the three
            // texts must be identical. Any reformatting between them would show here, even one
            // that keeps the same meaning.
            EXPECT_EQ(sefaz.Documentos().value(chave), assinado);
            EXPECT_EQ(SoONFe(nfeProc), assinado);
        }
    }
    // The authorizer is created anew for each test, so its total belongs to this case alone.
    EXPECT_EQ(sefaz.Repetidas(), caso.repetidas);
    ::close(buraco);
    ConfereXMLsGuardados(pasta);
}

INSTANTIATE_TEST_SUITE_P(Casos, EnvioComFalhasCaso, testing::ValuesIn(CasosDeEnvio()), NomeDoCaso<TCasoEnvio>);

// Where the station of a step connects: the fake authorizer, a closed port that fails at once, or
// the server that accepts and stays silent until the till's deadline passes.
enum class TRede { Sefaz, Recusada, Buraco };
struct TPassoBalcao {
    const char* acao; // "balcao", "enviador" ou "resolver"
    TRede rede;
    std::vector<TEnvio> envios;
    std::vector<TConsulta> consultas;
};
// primeiraNoFim drives most of the final checks: 0 demands that no substitution exists, while 4 or
// 6 demand a replaced note in that situation and one record in NF_EVENTOS.
struct TCasoBalcao {
    const char* nome;
    std::vector<TPassoBalcao> passos;
    int envios;        // pedidos de autorização que chegaram à autorizadora
    int primeiraNoFim; // 0: a venda ficou na primeira NF; 4 cancelada; 6 inutilizada
};
// Cancellation case, traced: the first request is stored and held (1), the query is held too, and
// the sale moves to a new number offline. The background round authorizes that one (2). The first
// is then found authorized and cancelled, ending in 4. In the last case the first request is held
// without being stored, so its number is voided instead, ending in 6.
std::vector<TCasoBalcao> CasosDoBalcao()
{
    return {
        {"buraco negro na venda: contingência com o mesmo número",
         {{"balcao", TRede::Buraco, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", TRede::Sefaz, {TEnvio::Responde}, {TConsulta::Responde}}},
         1, 0},
        {"resposta perdida no envio da contingência, a consulta confirma",
         {{"balcao", TRede::Recusada, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", TRede::Sefaz, {TEnvio::GuardaEPerde}, {TConsulta::Responde}}},
         1, 0},
        // A resposta da primeira chega depois do prazo do caixa: a venda sai
        // na seguinte, em contingência; o envio em segundo plano a autoriza e
        // resolve a primeira.
        {"resposta depois do prazo, a primeira autorizada: cancelada por substituição",
         {{"balcao", TRede::Sefaz, {TEnvio::GuardaESegura}, {TConsulta::Segura}},
          {"enviador", TRede::Sefaz, {TEnvio::Responde}, {TConsulta::Responde}},
          {"resolver", TRede::Sefaz, {TEnvio::Responde}, {TConsulta::Responde}}},
         2, 4},
        {"sem resposta no prazo e a primeira não recebida: número inutilizado",
         {{"balcao", TRede::Sefaz, {TEnvio::Segura}, {TConsulta::Segura}},
          {"enviador", TRede::Sefaz, {TEnvio::Responde}, {TConsulta::Responde}},
          {"resolver", TRede::Sefaz, {TEnvio::Responde}, {TConsulta::Responde}}},
         2, 6},
    };
}


void PrintTo(const TCasoBalcao& c, std::ostream* os)
{
    *os << c.nome;
}

class EnvioComFalhasBalcao : public EnvioComFalhas, public testing::WithParamInterface<TCasoBalcao> {};

// A venda no caixa com a autorizadora fora do prazo, cada passo uma estação
// (processo) no servidor Firebird: a venda (o DANFCe sai na hora), o envio em
// segundo plano e a resolução da NFC-e substituída. No fim, a venda tem um
// documento autorizado só, com a chave do DANFCe entregue; a primeira NFC-e,
// quando substituída, está cancelada por substituição ou com o número
// inutilizado; nenhum número tem duas chaves.
TEST_P(EnvioComFalhasBalcao, ForaDoPrazoTerminaComUmDocumentoPorVenda)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TAutorizadoraRoteirizada sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    QString enderecoBuraco;
    const int buraco = AbreBuracoNegro(enderecoBuraco);
    ASSERT_GE(buraco, 0);

    // None of these cases kills a station while it is writing, so forced writing is not requested
    // here as it is in the other test.
    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    Config->SetUF(QStringLiteral("SP"));
    Config->SetNFTipoCert(0);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
    EmpresaTesteNasConfiguracoes();
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    Config.reset();
    // These cases begin with a sale and not with a ready note, so the product and an open till
    // have to exist before EmiteDaVenda can build the NFC-e from them.
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, "
                                 "QTRIB, VENDA, ATIVO) VALUES (500, 1, 1, 1, 'P500', 'CAFE MOIDO', '09012100', 'UN', 1, "
                                 "10, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
    LiberaConexoesBanco();

    int venda = 0;
    const TCasoBalcao& caso = GetParam();
    {
        SCOPED_TRACE(caso.nome);
        const int enviosAntes = sefaz.Envios();
        ++venda;
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, ATIVO) VALUES (%1, 1, 1, (SELECT MIN(ID) FROM TIPOS_VENDA), 1, CURRENT_DATE, "
                                     "TRUE)")
                          .arg(venda));
        // One unit at 10 with no discount, matching the payment of 10 inserted next. Changing one
        // without the other leaves the sale unbalanced.
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                     "DESCONTO) VALUES (%1, 500, (SELECT MIN(ID) FROM VENDEDORES), 'CAFE MOIDO', 1, 10, 0)")
                          .arg(venda));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                                     "VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, 1, 1, 10, 0, '', TRUE)")
                          .arg(venda));
        LiberaConexoesBanco();

        QStringList saidas;
        for (const TPassoBalcao& passo : caso.passos) {
            sefaz.Roteiro(passo.envios, passo.consultas);
            TOutraEstacao estacao(*servidor, banco.Parametros().LocalBanco);
            QProcess& p = estacao.Processo();
            estacao.Variavel(QStringLiteral("SEFAZ"), passo.rede == TRede::Recusada ? QStringLiteral("https://127.0.0.1:9")
                                                      : passo.rede == TRede::Buraco ? enderecoBuraco
                                                                                    : sefaz.Endereco());
            estacao.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
            estacao.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
            estacao.Variavel(QStringLiteral("CA"), TServidorHttpsFalso::ArquivoCAServidor());
            // The variable carries the sale ID here. Only the "balcao" step uses it; "enviador"
            // and "resolver" look for their pending work by themselves.
            estacao.Variavel(QStringLiteral("NF"), QString::number(venda));
            estacao.Variavel(QStringLiteral("ACAO"), QString::fromLatin1(passo.acao));
            // Contingency is off in each step, so the offline note can only come from the till
            // failing to get an answer.
            estacao.Variavel(QStringLiteral("CONTINGENCIA"), QStringLiteral("0"));
            // The deadline of the till grows with the machine's factor: 3 at factor 1, 6 at factor
            // 2. Too short a value could expire while the note is still being prepared, before the
            // request goes out, and change the number of requests the case expects.
            estacao.Variavel(QStringLiteral("PRAZO"), QString::number(3 * FatorTempoTeste()));
            estacao.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
            IdDaEstacao();
            estacao.Variavel(QStringLiteral("ESTACAO"), pasta.Arquivo(QStringLiteral("Estacao.id")));
            estacao.Inicia(QStringLiteral("EnvioComFalhas.Estacao"));
            ASSERT_TRUE(p.waitForStarted(30000));
            ASSERT_TRUE(p.waitForFinished(180000));
            const QString saida = QString::fromUtf8(p.readAll());
            EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
            for (const QString& linha : saida.split(QLatin1Char('\n')))
                if (linha.startsWith(QLatin1String("envio_estacao "))) saidas << linha.mid(14).trimmed();
        }
        const QString visto = saidas.join(QLatin1Char('\n'));
        // One line per station, in the order of the steps. It stops here otherwise, because the
        // checks below read the first line as the sale.
        ASSERT_EQ(saidas.size(), int(caso.passos.size())) << visto.toStdString();
        EXPECT_EQ(sefaz.Envios() - enviosAntes, caso.envios) << visto.toStdString();
        // O DANFCe saiu na venda, da nota que ficou nela.
        EXPECT_TRUE(saidas[0].startsWith(QStringLiteral("1 0 danfce=1 chave="))) << saidas[0].toStdString();
        // The key on the paper the customer took away. The rest of the test revolves around it:
        // this exact key must be the one authorized, not cancelled and still linked to the sale.
        const QString impressa = Captura(saidas[0], QStringLiteral("chave=(\\d{44})"));

        // Uma NF só na venda, autorizada, com a chave do DANFCe.
        const int naVenda = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda)));
        // A replaced note must no longer point to the sale, or two documents would count for it.
        // With the total held at 1, the MAX(ID) below picks that single note.
        EXPECT_EQ(naVenda, 1) << visto.toStdString();
        const int valida = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF WHERE ID_VENDA = %1").arg(venda)));
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(valida)), 2)
            << visto.toStdString();
        const QSet<QString> canceladas = sefaz.Canceladas();
        EXPECT_TRUE(sefaz.Guardadas().contains(impressa)) << "a chave do DANFCe não está autorizada";
        // Being stored is not enough: the authorizer keeps cancelled notes in Guardadas as well,
        // so the set of cancelled ones has to be checked separately.
        EXPECT_FALSE(canceladas.contains(impressa));
        {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT CHAVE FROM NF WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(valida);
            db.Query.Open();
            EXPECT_EQ(db.Query.Fields(0).AsString().trimmed(), impressa);
            db.Conexao.Commit();
        }
        // Goes from the valid note back to the one it replaced. With no substitution the COALESCE
        // gives 0, which is not a valid ID here and is the value the simple cases expect.
        const int primeira =
            int(banco.Inteiro(QStringLiteral("SELECT COALESCE(MAX(ID_NF), 0) FROM NF_SUBSTITUICOES WHERE "
                                             "ID_NF_SUBSTITUTA = %1")
                                  .arg(valida)));
        if (caso.primeiraNoFim == 0) {
            EXPECT_EQ(primeira, 0);
        } else {
            ASSERT_GT(primeira, 0) << visto.toStdString();
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(primeira)),
                      caso.primeiraNoFim)
                << visto.toStdString();
            // The substitution has its own situation: 1 when it ended in a cancellation (note in
            // 4) and 2 when it ended in a voided number (note in 6).
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF_SUBSTITUICOES WHERE ID_NF = %1").arg(primeira)),
                      caso.primeiraNoFim == 4 ? 1 : 2);
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT CHAVE, SERIE, NNF FROM NF WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(primeira);
            db.Query.Open();
            const QString chave = db.Query.Fields(0).AsString().trimmed();
            // Builds the 12 digits in the same form Inutiliza stores: series "1" and number 7
            // would give "001000000007".
            const QString numero = QStringLiteral("%1%2")
                                       .arg(db.Query.Fields(1).AsString().trimmed().toInt(), 3, 10, QLatin1Char('0'))
                                       .arg(db.Query.Fields(2).AsInteger(), 9, 10, QLatin1Char('0'));
            db.Conexao.Commit();
            // The bank's version of the ending is confirmed on the authorizer's side, so a note
            // marked as cancelled or voided only locally does not pass.
            if (caso.primeiraNoFim == 4) EXPECT_TRUE(canceladas.contains(chave));
            else EXPECT_TRUE(sefaz.Inutilizados().contains(numero)) << numero.toStdString();
            // A lista de NF mostra as duas: a primeira diz como terminou e
            // em qual NFC-e a venda ficou.
            TQuorDB lista;
            // The two IDs each pick one row, so the product of the tables is a single row with the
            // reason of the first note and the number of the one that replaced it.
            lista.Query.SetSQL(QStringLiteral("SELECT A.XMOTIVO, B.NNF FROM NF A, NF B WHERE A.ID = :A AND B.ID = :B"));
            lista.Query.ParamByName(QStringLiteral("A")).SetInteger(primeira);
            lista.Query.ParamByName(QStringLiteral("B")).SetInteger(valida);
            lista.Query.Open();
            const QString motivoPrimeira = lista.Query.Fields(0).AsString();
            EXPECT_TRUE(motivoPrimeira.contains(caso.primeiraNoFim == 4 ? QStringLiteral("Cancelada por substituição")
                                                                        : QStringLiteral("Número inutilizado")))
                << motivoPrimeira.toStdString();
            // The reason must name the number of the substitute, so that someone reading the list
            // can get from the dead note to the one that counts.
            EXPECT_TRUE(motivoPrimeira.contains(QStringLiteral("nº %1").arg(lista.Query.Fields(1).AsInteger())))
                << motivoPrimeira.toStdString();
            lista.Query.Close();
            lista.Conexao.Commit();
        }
        LiberaConexoesBanco();
    }
    // Nenhum número com duas chaves, nem autorizado e inutilizado.
    QSet<QString> numeros;
    const QMap<QString, QString> guardadas = sefaz.Guardadas();
    // Covers all the stored notes, including a first one that was later cancelled. Each number
    // must have one key, and a number that was authorized must not also have been voided.
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
        EXPECT_FALSE(numeros.contains(NumeroDaChave(it.key())));
        EXPECT_FALSE(sefaz.Inutilizados().contains(NumeroDaChave(it.key())));
        numeros.insert(NumeroDaChave(it.key()));
    }
    ::close(buraco);
    // A primeira da venda substituída ficou com o evento ou a inutilização.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_EVENTOS")), caso.primeiraNoFim == 0 ? 0 : 1);
    // Runs last, once the events are in place, so that the signed cancellation or voiding request
    // is validated together with the notes.
    ConfereXMLsGuardados(pasta);
}

INSTANTIATE_TEST_SUITE_P(Casos, EnvioComFalhasBalcao, testing::ValuesIn(CasosDoBalcao()), NomeDoCaso<TCasoBalcao>);

} // namespace

}  // namespace envio_com_falhas_test
