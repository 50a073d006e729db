/*
 * Plays the authorizer's side of the NF-e services over HTTPS, so that bridge tests can script
 * what comes back. The route handlers record what arrived, then return a reply supplied by the
 * test or, outside authorization, a built-in default; the free functions wrap replies in XML and
 * SOAP. The key and digest taken from the last authorization request are shared state: reply
 * builders read them only when they run, so a protocol matches the note just sent. Handlers hold
 * one mutex while they work. The fixture sets up the company and then points the bridge at this
 * server before the test body.
 */
#pragma once
// Autorizadora falsa dos testes da ponte (127.0.0.1): autorização, consulta
// pela chave, eventos e inutilização, com as respostas montadas pelo teste a
// partir do pedido.
#include "tests/bridge/PonteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace SefazFalsa {

inline const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
inline const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");
inline const QByteArray RotaEvento = QByteArrayLiteral("/ws/NFeRecepcaoEvento4.asmx");
inline const QByteArray RotaInutilizacao = QByteArrayLiteral("/ws/NFeInutilizacao4.asmx");

// The other routes use this same wrapper, with the same nfeResultMsg element. The text goes in
// unescaped, so corpo must already be well-formed XML; an empty corpo gives an empty nfeResultMsg.
inline TRespostaHttps Soap(const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">") +
               corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// The protocol number is written only for code 100. With any other code nProt is dropped even when
// the caller passes one, so a refusal carries the key, digest and reason but no nProt element.
inline QString ProtNFe(const QString& chave, int cStat, const QString& motivo, const QString& digVal, const QString& nProt)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>") +
           chave + QStringLiteral("</chNFe><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>") +
           (cStat == 100 ? QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>") : QString()) +
           QStringLiteral("<digVal>") + digVal + QStringLiteral("</digVal><cStat>") + QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>") + motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

// The outer answer of a send. Here cStat is the code of the lot, while the code of the note
// travels inside prot; leaving prot empty gives an answer that says nothing about a single note.
inline QString RetEnvi(int cStat, const QString& motivo, const QString& prot = QString())
{
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>")
               .arg(cStat)
               .arg(motivo) +
           prot + QStringLiteral("</retEnviNFe>");
}

// Only code 100 brings a protocol, with a number that differs from the one Protocolo gives, so a
// test can tell which path a stored number came from. Every other code gets the same "não consta"
// reason, whatever its value.
inline QString RetConsSit(const QString& chave, int cStat, const QString& digest)
{
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2026-12-13T09:40:00-03:00</dhRecbto><chNFe>")
               .arg(cStat)
               .arg(cStat == 100 ? QStringLiteral("Autorizado o uso da NF-e") : QStringLiteral("NF-e não consta"))
        + chave + QStringLiteral("</chNFe>") +
           (cStat == 100 ? ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), digest,
                                   QStringLiteral("135260000000777"))
                         : QString()) +
           QStringLiteral("</retConsSitNFe>");
}

// A autorizadora: guarda a chave e o digest da última nota recebida e
// responde pelo roteiro do teste.
struct TAutorizadora {
    TServidorHttpsFalso servidor;
    std::mutex trava;
    QString chave, digest;
    QString pedidoAutorizacao; // o último pedido de autorização recebido
    // The test must fill this before the first send, because the authorization handler has no
    // default reply.
    QList<std::function<TRespostaHttps()>> envios; // um por envio; o último se repete
    std::function<TRespostaHttps()> consulta;
    int quantosEnvios = 0;

    TAutorizadora() : TAutorizadora(TServidorHttpsFalso::TOpcoes{}) {}
    // Com as opções do servidor (exigir o certificado do cliente, por exemplo).
    explicit TAutorizadora(const TServidorHttpsFalso::TOpcoes& opcoes) : servidor(opcoes)
    {
        // Estrita: o envelope e o pedido conferidos como a autorizadora os confere.
        servidor.ConfereCom(ConfereRequisicaoSefaz);
        // The scripted function runs with trava still held. It may read chave and digest freely,
        // but it must not lock trava again, since std::mutex is not recursive.
        servidor.RespondeCom(RotaAutorizacao, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString corpo = QString::fromUtf8(r.Corpo);
            const auto c = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(corpo);
            const auto d = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(corpo);
            // captured(1) is empty when nothing matched, so a request without a 44-digit Id clears
            // the key instead of leaving the one from the previous note.
            chave = c.captured(1);
            digest = d.captured(1);
            pedidoAutorizacao = corpo;
            // The counter keeps growing while the index stops at the last entry. With two entries,
            // sends 1, 2 and 3 use indexes 0, 1 and 1, and quantosEnvios ends at 3.
            const int i = std::min<int>(quantosEnvios++, int(envios.size()) - 1);
            return envios[i]();
        });
        servidor.RespondeCom(RotaConsulta, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            chaveConsultada = Captura(r, QStringLiteral("<chNFe>(\\d{44})</chNFe>"));
            // consultaPorChave wins over consulta when both are set. With neither, the reply is
            // 217 and names the last key received by authorization, not the key that was asked
            // for.
            if (consultaPorChave) return consultaPorChave(chaveConsultada);
            return consulta ? consulta() : Soap(RetConsSit(chave, 217, QString()));
        });
        servidor.RespondeCom(RotaEvento, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString corpo = QString::fromUtf8(r.Corpo);
            pedidosEvento << corpo;
            // The request is stored before the reply is built, so evento may already find it in
            // pedidosEvento. With no function set the reply is an empty result element.
            return evento ? evento(corpo) : Soap(QString());
        });
        servidor.RespondeCom(RotaInutilizacao, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString corpo = QString::fromUtf8(r.Corpo);
            pedidosInutilizacao << corpo;
            return inutilizacao ? inutilizacao(corpo) : Soap(QString());
        });
    }
    static QString Captura(const TRequisicaoHttps& r, const QString& padrao)
    {
        return QRegularExpression(padrao).match(QString::fromUtf8(r.Corpo)).captured(1);
    }
    // Respostas de consulta, evento e inutilização montadas pelo teste.
    std::function<TRespostaHttps(const QString& chave)> consultaPorChave;
    std::function<TRespostaHttps(const QString& pedido)> evento;
    std::function<TRespostaHttps(const QString& pedido)> inutilizacao;
    QString chaveConsultada;
    QStringList pedidosEvento, pedidosInutilizacao;
    // The lot is reported as processed with 104 and cStat goes to the note itself: Protocolo(110,
    // ...) gives 104 outside and 110 inside, without nProt. The key and digest are read when the
    // reply is built, so this can be queued before any note exists.
    std::function<TRespostaHttps()> Protocolo(int cStat, const QString& motivo)
    {
        return [this, cStat, motivo] {
            return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                                ProtNFe(chave, cStat, motivo, digest, QStringLiteral("135260000000001"))));
        };
    }
    std::function<TRespostaHttps()> Lote(int cStat, const QString& motivo)
    {
        return [cStat, motivo] { return Soap(RetEnvi(cStat, motivo)); };
    }
    // The handler has already stored the key and digest when this runs. A test can therefore lose
    // the reply to a send and then let ConsultaAutorizada confirm that same note.
    static std::function<TRespostaHttps()> Perdida()
    {
        return [] {
            TRespostaHttps r;
            r.FecharSemResposta = true;
            return r;
        };
    }
    // With false the protocol keeps the right key but carries a fixed digest in place of the
    // recorded one, which simulates an authorized note whose content is not the one sent.
    std::function<TRespostaHttps()> ConsultaAutorizada(bool mesmoDigest = true)
    {
        return [this, mesmoDigest] {
            return Soap(RetConsSit(chave, 100, mesmoDigest ? digest : QStringLiteral("b3V0cm8gZGlnZXN0")));
        };
    }
};

// Testes da ponte com a empresa completa e a autorizadora falsa no ar.
class TestePonteComSefaz : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        // A fatal failure here also makes GoogleTest skip the test body, so a server that did not
        // start shows its own error instead of a later connection failure.
        ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
        EmpresaCompleta();
        UsaSefaz(sefaz.servidor);
    }

    TAutorizadora sefaz;
};

} // namespace SefazFalsa
