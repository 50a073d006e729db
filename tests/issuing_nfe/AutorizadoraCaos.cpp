/*
 * Acts as a fake NF-e authority over HTTPS: one handler takes authorisation requests, the other
 * answers queries by access key. A send has its key and digest read by regular expression, gets a
 * seeded fate, is checked against the notes already held, and is then refused, left unanswered, or
 * stored and answered. Queries read the same stored notes, so a client whose answer was lost can
 * still learn the outcome. Maps and counters are shared by both handlers and the two readers, and
 * each access to them is made under m_trava.
 */
#include "tests/issuing_nfe/AutorizadoraCaos.h"

#include <QRegularExpression>

#include <chrono>
#include <random>
#include <thread>

namespace {

const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");
const QString Recebimento = QStringLiteral("2026-12-13T09:31:00-03:00");

TServidorHttpsFalso::TOpcoes Opcoes()
{
    TServidorHttpsFalso::TOpcoes o;
    o.Simultaneas = true;
    // 14400 seconds, the same four hours the full load run gives its stations.
    o.LimiteSegundos = 4 * 3600;
    return o;
}

TRespostaHttps Soap(const QString& servico, const QString& corpo)
{
    TRespostaHttps r;
    // The body is joined in without escaping, so callers must pass well-formed XML.
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
               servico + QStringLiteral("\">") + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

QString ProtNFe(const QString& chave, int cStat, const QString& motivo, const QString& digest, const QString& nProt)
{
    // An empty nProt leaves the whole tag out, as in the 204 and 539 rejections, which grant no
    // protocol.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>") +
           chave + QStringLiteral("</chNFe><dhRecbto>") + Recebimento + QStringLiteral("</dhRecbto>") +
           (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>")) +
           QStringLiteral("<digVal>") + digest + QStringLiteral("</digVal><cStat>") + QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>") + motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

TRespostaHttps RetEnvi(int cStat, const QString& motivo, const QString& prot = QString())
{
    // This cStat is the batch's; the note's own status travels inside prot. With 104 the batch was
    // processed and prot says what became of the note, while 108, 109 and 225 come without prot.
    // Joining prot after the arg calls keeps its text from being scanned for % markers.
    return Soap(QStringLiteral("NFeAutorizacao4"),
                QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                               "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                               "<dhRecbto>%3</dhRecbto>")
                        .arg(cStat)
                        .arg(motivo, Recebimento) +
                    prot + QStringLiteral("</retEnviNFe>"));
}

QString Captura(const QString& texto, const QString& padrao)
{
    return QRegularExpression(padrao).match(texto).captured(1);
}

// Série e número da chave (posições 23-25 e 26-34).
QString NumeroDaChave(const QString& chave)
{
    // Series 1 and number 77 give "001/000000077". The issuer's CNPJ is not included, so this
    // identifies a note only while all stations issue for one company.
    return chave.mid(22, 3) + QLatin1Char('/') + chave.mid(25, 9);
}

// O que acontece com um envio.
enum class TSorte { Responde, Atrasa, Paralisado108, Paralisado109, Perde, Erro500Guardando, CalaGuardando, CalaSemGuardar };

TSorte Sorteia(quint32 semente, const QString& numero, int chegada, int& atrasoMs)
{
    // qHash without a seed argument uses its fixed default, not the random per-process one, so a
    // repeated run draws the same fates.
    std::seed_seq seq{semente, quint32(qHash(numero)), quint32(chegada)};
    std::mt19937 g(seq);
    const int d = int(g() % 100);
    atrasoMs = 100 + int(g() % 500);
    // d goes from 0 to 99 and each limit is cumulative: 60% answer at once, 10% are delayed, 7%
    // get 108, 5% get 109, and so on. For example, d = 75 passes 60 and 70 and stops at 77, giving
    // 108. The delay is 100 to 599 ms.
    if (d < 60) return TSorte::Responde;
    if (d < 70) return TSorte::Atrasa;
    if (d < 77) return TSorte::Paralisado108;
    if (d < 82) return TSorte::Paralisado109;
    if (d < 89) return TSorte::Perde;
    if (d < 92) return TSorte::Erro500Guardando;
    if (d < 96) return TSorte::CalaGuardando;
    return TSorte::CalaSemGuardar;
}

// A resposta da consulta se perde? Pela semente, pela chave e por quantas
// vezes ela já foi consultada (uma em cada cinco das primeiras consultas).
bool ConsultaSePerde(quint32 semente, const QString& chave, int vez)
{
    // vez starts at 1, so only the first three queries of a key can be lost. The fourth is
    // answered, which lets repeated rounds of querying come to an end.
    if (vez > 3) return false;
    std::seed_seq seq{semente, quint32(qHash(chave)), quint32(1000 + vez)};
    std::mt19937 g(seq);
    return g() % 5 == 0;
}

} // namespace

TAutorizadoraCaos::TAutorizadoraCaos(quint32 semente, bool comFalhas)
    : m_servidor(Opcoes())
    , m_semente(semente)
    , m_comFalhas(comFalhas)
{
    // The handlers capture this and use the maps and the mutex, which are members declared after
    // the server. They are registered in the body, when those members already exist.
    m_servidor.RespondeCom(RotaAutorizacao, [this](const TRequisicaoHttps& r) { return Autoriza(r); });
    m_servidor.RespondeCom(RotaConsulta, [this](const TRequisicaoHttps& r) { return Consulta(r); });
}

TRespostaHttps TAutorizadoraCaos::Autoriza(const TRequisicaoHttps& r)
{
    const QString corpo = QString::fromUtf8(r.Corpo);
    const QString chave = Captura(corpo, QStringLiteral("Id=\"NFe(\\d{44})\""));
    const QString digest = Captura(corpo, QStringLiteral("<DigestValue>([^<]+)</DigestValue>"));
    // Leaves before the lock, so a request without a readable key is not counted in Envios.
    if (chave.isEmpty()) return RetEnvi(225, QStringLiteral("Rejeição: Falha no Schema XML da NFe"));
    const QString numero = NumeroDaChave(chave);

    int atraso = 0;
    TSorte sorte = TSorte::Responde;
    {
        // The lock covers the draw, the duplicate checks and the storing as one step; otherwise
        // two simultaneous sends of one number could both be accepted. It ends before the delay,
        // so one slow answer does not hold up the other stations.
        std::lock_guard<std::mutex> g(m_trava);
        ++m_contagem.Envios;
        sorte = Sorteia(m_semente, numero, ++m_chegadas[numero], atraso);
        if (!m_comFalhas) sorte = TSorte::Responde;
        // Uma chave que ela já tem: a nota foi enviada de novo.
        if (m_guardadas.contains(chave)) {
            ++m_contagem.Repetidas;
            // Repeated notes return before the switch, so their drawn fate is ignored and the
            // client gets the 204 with the protocol first granted.
            return RetEnvi(104, QStringLiteral("Lote processado"),
                           ProtNFe(chave, 204, QStringLiteral("Rejeição: Duplicidade de NF-e [nProt:%1]")
                                                   .arg(m_guardadas.value(chave).Protocolo),
                                   digest, QString()));
        }
        if (m_porNumero.contains(numero)) {
            ++m_contagem.NumeroRepetido;
            return RetEnvi(104, QStringLiteral("Lote processado"),
                           ProtNFe(chave, 539,
                                   QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso "
                                                  "[chNFe:%1]")
                                       .arg(m_porNumero.value(numero)),
                                   digest, QString()));
        }
        // The fates handled here store nothing, so sending the same note again later is not a
        // duplicate.
        switch (sorte) {
        case TSorte::Paralisado108:
            ++m_contagem.Paralisadas;
            return RetEnvi(108, QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"));
        case TSorte::Paralisado109:
            ++m_contagem.Paralisadas;
            return RetEnvi(109, QStringLiteral("Serviço Paralisado sem Previsão"));
        case TSorte::CalaSemGuardar: {
            ++m_contagem.Caladas;
            TRespostaHttps calada;
            calada.Segurar = true;
            return calada;
        }
        default:
            break;
        }
        // Daqui em diante a nota fica guardada, responda ela ou não.
        const QString protocolo = QStringLiteral("13526%1").arg(++m_protocolo, 10, 10, QLatin1Char('0'));
        // Protocols have 15 digits, the first being 135260000000001. Both maps are filled
        // together: the key lookup detects a resend, the number lookup a second key for the same
        // number.
        m_guardadas.insert(chave, {digest, protocolo});
        m_porNumero.insert(numero, chave);
        if (sorte == TSorte::Erro500Guardando) {
            // A autorizadora guardou a nota e o serviço respondeu erro.
            ++m_contagem.Erros500;
            TRespostaHttps erro;
            erro.Status = 500;
            erro.TipoConteudo = QByteArrayLiteral("text/plain");
            erro.Corpo = QByteArrayLiteral("Internal Server Error");
            return erro;
        }
        if (sorte == TSorte::Perde || sorte == TSorte::CalaGuardando) {
            // Caladas adds up both silent fates, whether the note was stored or not.
            ++(sorte == TSorte::Perde ? m_contagem.Perdidas : m_contagem.Caladas);
            TRespostaHttps sem;
            (sorte == TSorte::Perde ? sem.FecharSemResposta : sem.Segurar) = true;
            return sem;
        }
        ++(sorte == TSorte::Atrasa ? m_contagem.Atrasadas : m_contagem.Autorizadas);
    }
    if (sorte == TSorte::Atrasa) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
    // Locked again because other requests may have changed the map during the delay. The entry is
    // still there, since nothing removes stored notes.
    std::lock_guard<std::mutex> g(m_trava);
    return RetEnvi(104, QStringLiteral("Lote processado"),
                   ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), digest,
                           m_guardadas.value(chave).Protocolo));
}

TRespostaHttps TAutorizadoraCaos::Consulta(const TRequisicaoHttps& r)
{
    const QString chave = Captura(QString::fromUtf8(r.Corpo), QStringLiteral("<chNFe>(\\d{44})</chNFe>"));
    std::lock_guard<std::mutex> g(m_trava);
    ++m_contagem.Consultas;
    // The draw comes first in the condition so that the key's query count advances even with
    // failures turned off.
    if (ConsultaSePerde(m_semente, chave, ++m_consultasDaChave[chave]) && m_comFalhas) {
        ++m_contagem.ConsultasPerdidas;
        TRespostaHttps perdida;
        perdida.FecharSemResposta = true;
        return perdida;
    }
    const bool tem = m_guardadas.contains(chave);
    // For an unknown key this is an empty note, which goes unused: the answer is then 217 without
    // a protNFe.
    const TNotaGuardada nota = m_guardadas.value(chave);
    const int cStat = tem ? 100 : 217;
    return Soap(QStringLiteral("NFeConsultaProtocolo4"),
                QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat>"
                               "<xMotivo>%2</xMotivo><cUF>35</cUF><dhRecbto>%3</dhRecbto><chNFe>")
                        .arg(cStat)
                        .arg(tem ? QStringLiteral("Autorizado o uso da NF-e")
                                 : QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"),
                             Recebimento) +
                    chave + QStringLiteral("</chNFe>") +
                    (tem ? ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), nota.Digest, nota.Protocolo)
                         : QString()) +
                    QStringLiteral("</retConsSitNFe>"));
}

QMap<QString, TAutorizadoraCaos::TNotaGuardada> TAutorizadoraCaos::Guardadas() const
{
    // Returns a copy made under the lock, so the caller can go through it while requests are still
    // arriving.
    std::lock_guard<std::mutex> g(m_trava);
    return m_guardadas;
}

TAutorizadoraCaos::TContagem TAutorizadoraCaos::Contagem() const
{
    std::lock_guard<std::mutex> g(m_trava);
    return m_contagem;
}
