/*
 * Plays the CT-e authorizer over HTTPS and routes the bridge's CT-e components to it. A
 * synchronous reception is unpacked twice: once by the checker, to validate the document against
 * the schema of its model, and once by the handler, to record its key and digest. Handlers then
 * run the test's script, or a default reply, under one mutex. Reply builders that name the
 * received document read the recorded values at the moment they run. Tests call
 * ApontaComponentesCTe with the running server, because the service table is built from its
 * address at that point.
 */
#pragma once
// Autorizadora falsa do CT-e para os testes da ponte (127.0.0.1, certificado
// de cliente exigido, pedidos conferidos pelos schemas oficiais): status do
// serviço, recepção síncrona (CT-e e CT-e OS), consulta pela chave e
// eventos, com as respostas montadas pelo teste a partir do pedido. Cada
// componente do CT-e preparado pela ponte aponta para ela.
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace SefazFalsaCTe {

// Inserted as a ready-made attribute through arg() in the reply roots, so it holds the whole xmlns
// assignment and not just the address.
inline const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");

// resultado names both the opening and the closing tag, so it must be a bare element name with no
// attributes. conteudo goes in unescaped and may be empty.
inline TRespostaHttps Soap(const QString& resultado, const QString& conteudo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><") +
               resultado + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/x\">") + conteudo +
               QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

inline TRespostaHttps Status(int cStat, const QString& motivo)
{
    return Soap(QStringLiteral("cteStatusServicoCTResult"),
                QStringLiteral("<retConsStatServCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-9</verAplic>"
                               "<cStat>%2</cStat><xMotivo>%3</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T10:00:00-03:00"
                               "</dhRecbto><tMed>2</tMed></retConsStatServCTe>")
                    .arg(NS, QString::number(cStat), motivo));
}

// Here the caller decides about nProt: an empty one leaves the element out, whatever cStat is. The
// text is built in two separate arg() passes, so the %1 of the second part is the digest and not
// the key.
inline QString ProtCTe(const QString& chave, int cStat, const QString& motivo, const QString& digest,
                       const QString& nProt)
{
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-9</verAplic>"
                          "<chCTe>%1</chCTe><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>")
               .arg(chave) +
           (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>")) +
           QStringLiteral("<digVal>%1</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt></protCTe>")
               .arg(digest, QString::number(cStat), motivo);
}

// Tabela de serviços com todas as rotas do CT-e na autorizadora falsa.
inline QStringList Tabela(const QString& endereco)
{
    // The slash is added here, so endereco must come without one at its end. The suffixes below
    // have to spell the paths registered in TAutorizadoraCTe, or a component would call a route
    // with no handler.
    const QString u = endereco + QStringLiteral("/ws/");
    QStringList linhas;
    // The same lines are repeated under each section, for the _H and the _P names alike, so
    // whichever of these sections a component reads, it ends at the fake server.
    for (const char* secao : {"CTe_SP_H", "CTe_SVC-RS_H", "CTeOS_SP_H", "CTe_AN_H", "CTe_SP_P", "CTeOS_SP_P"}) {
        linhas << QStringLiteral("[%1]").arg(QLatin1String(secao));
        const QString v = QStringLiteral("4.00");
        // With v 4.00 the third entry becomes CTeRecepcaoSinc_4.00= followed by endereco and
        // /ws/recepcao. The table also names lote, retrecepcao, eventoan and inutilizacao, for
        // which the constructor registers no reply; a test that needs one has to add it.
        linhas << QStringLiteral("CTeStatusServico_%1=%2status").arg(v, u)
               << QStringLiteral("CTeRecepcao_%1=%2lote").arg(v, u)
               << QStringLiteral("CTeRecepcaoSinc_%1=%2recepcao").arg(v, u)
               << QStringLiteral("CTeRecepcaoOS_%1=%2recepcaoos").arg(v, u)
               << QStringLiteral("CTeRetRecepcao_%1=%2retrecepcao").arg(v, u)
               << QStringLiteral("CTeConsultaProtocolo_%1=%2consulta").arg(v, u)
               << QStringLiteral("RecepcaoEvento_%1=%2evento").arg(v, u)
               << QStringLiteral("RecepcaoEventoAN_%1=%2eventoan").arg(v, u)
               << QStringLiteral("CTeInutilizacao_%1=%2inutilizacao").arg(v, u)
               << QStringLiteral("URL-QRCode=https://qr.teste/cte/qrCode");
    }
    return linhas;
}

// O documento comprimido (base64 de gzip) da recepção síncrona.
inline QString DocumentoDaRecepcao(const TRequisicaoHttps& r)
{
    const QString corpo = QString::fromUtf8(r.Corpo);
    // Looks for the tag's closing bracket from the start of cteDadosMsg, because the tag may carry
    // attributes such as xmlns. The content starts one character after that bracket.
    const qsizetype i = corpo.indexOf(QLatin1Char('>'), corpo.indexOf(QStringLiteral("<cteDadosMsg"))) + 1;
    QByteArray doc;
    // If unpacking yields nothing, doc stays empty and so does the returned text, which is what
    // ConfereRequisicaoCTe tests for.
    DescompactarGZip(QByteArray::fromBase64(corpo.mid(i, corpo.indexOf(QStringLiteral("</cteDadosMsg>")) - i).toLatin1()),
                     doc);
    return QString::fromUtf8(doc);
}

// Conferência estrita: na recepção síncrona o CT-e vai comprimido dentro da
// mensagem e é conferido depois de aberto, pelo schema do modelo; os outros
// pedidos, como a autorizadora confere qualquer pedido.
inline QString ConfereRequisicaoCTe(const TRequisicaoHttps& r)
{
    // The prefix test covers both /ws/recepcao and /ws/recepcaoos, since both carry the compressed
    // document. A new route starting with the same letters would be treated as a reception too.
    if (!r.Rota.startsWith("/ws/recepcao")) return ConfereRequisicaoSefaz(r);
    const QString xml = DocumentoDaRecepcao(r);
    if (xml.isEmpty()) return QStringLiteral("recepção sem documento comprimido");
    // The root is found at the very start, or further in when an XML declaration comes before it.
    // The space in the second pattern keeps it to an opening tag with attributes.
    const bool os = xml.startsWith(QStringLiteral("<CTeOS")) || xml.contains(QStringLiteral("<CTeOS "));
    return ErrosPeloEsquema(xml, PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/") +
                                     (os ? QStringLiteral("cteOS_v4.00.xsd") : QStringLiteral("cte_v4.00.xsd")));
}

// A autorizadora do CT-e: guarda a chave e o digest do último documento
// recebido e responde pelo roteiro do teste.
struct TAutorizadoraCTe {
    // The options are filled by a lambda called on the spot, because the server takes them in its
    // constructor and the client certificate must be demanded from the first connection.
    TServidorHttpsFalso servidor{[] {
        TServidorHttpsFalso::TOpcoes op;
        op.ExigirCertificadoCliente = true;
        return op;
    }()};
    std::mutex trava;
    QString chave, digest, pedidoAutorizacao;
    std::function<TRespostaHttps()> status;
    // May stay empty here: the reception handler then answers 217 without touching quantosEnvios.
    QList<std::function<TRespostaHttps()>> envios; // um por envio; o último se repete
    int quantosEnvios = 0;
    std::function<TRespostaHttps(const QString& chave)> consulta;
    std::function<TRespostaHttps(const QString& pedido)> evento;
    QString chaveConsultada;
    QStringList pedidosEvento;

    TAutorizadoraCTe()
    {
        servidor.ConfereCom(ConfereRequisicaoCTe);
        servidor.RespondeCom(QByteArrayLiteral("/ws/status"), [this](const TRequisicaoHttps&) {
            std::lock_guard<std::mutex> g(trava);
            return status ? status() : Status(107, QStringLiteral("Serviço em Operação"));
        });
        // One handler serves both reception routes, so CT-e and CT-e OS share the script, the
        // counter and the recorded key. A test that sends both must queue the replies in the order
        // of the sends.
        const auto recepcao = [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString xml = DocumentoDaRecepcao(r);
            // Both values come from the unpacked XML, since the SOAP body holds only Base64. A
            // document that does not match leaves them empty instead of keeping the previous ones.
            chave = QRegularExpression(QStringLiteral("Id=\"CTe(\\d{44})\"")).match(xml).captured(1);
            digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(xml).captured(1);
            pedidoAutorizacao = xml;
            if (envios.isEmpty()) return Sincrona(217, QString());
            // The index stops at the last entry while the counter goes on: with a single entry,
            // the third send still uses index 0 and quantosEnvios becomes 3.
            const int n = std::min<int>(quantosEnvios++, int(envios.size()) - 1);
            return envios[n]();
        };
        servidor.RespondeCom(QByteArrayLiteral("/ws/recepcao"), recepcao);
        servidor.RespondeCom(QByteArrayLiteral("/ws/recepcaoos"), recepcao);
        servidor.RespondeCom(QByteArrayLiteral("/ws/consulta"), [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            chaveConsultada = QRegularExpression(QStringLiteral("<chCTe>(\\d{44})</chCTe>"))
                                  .match(QString::fromUtf8(r.Corpo))
                                  .captured(1);
            // The default names the key that was asked for, so it works even before any document
            // was received. A scripted consulta gets that key as its argument.
            return consulta ? consulta(chaveConsultada) : Consulta(chaveConsultada, 217, QString());
        });
        servidor.RespondeCom(QByteArrayLiteral("/ws/evento"), [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString corpo = QString::fromUtf8(r.Corpo);
            pedidosEvento << corpo;
            return evento ? evento(corpo) : Soap(QStringLiteral("cteRecepcaoEventoResult"), QString());
        });
    }

    // The reason is just the word Motivo and the code, so 217 reads "Motivo 217". prot is placed
    // after it as given, and an empty one means no protocol.
    static TRespostaHttps Sincrona(int cStat, const QString& prot)
    {
        return Soap(QStringLiteral("cteRecepcaoSincResult"),
                    QStringLiteral("<retCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-9"
                                   "</verAplic><cStat>%2</cStat><xMotivo>Motivo %2</xMotivo>")
                            .arg(NS, QString::number(cStat)) +
                        prot + QStringLiteral("</retCTe>"));
    }
    // Resposta da consulta pela chave: 100 com o protocolo (e o digest dado), ou só o código.
    static TRespostaHttps Consulta(const QString& chave, int cStat, const QString& digest,
                                   const QString& extra = QString())
    {
        // For 101 the outer code changes but the protocol inside still says 100, the original
        // authorization. extra goes after the protocol, which lets a test append further elements
        // such as events.
        return Soap(QStringLiteral("cteConsultaCTResult"),
                    QStringLiteral("<retConsSitCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-9</verAplic>"
                                   "<cStat>%2</cStat><xMotivo>Motivo %2</xMotivo><cUF>35</cUF>")
                            .arg(NS, QString::number(cStat)) +
                        (cStat == 100 || cStat == 101
                             ? ProtCTe(chave, 100, QStringLiteral("Autorizado o uso do CT-e"), digest,
                                       QStringLiteral("135260000000777"))
                             : QString()) +
                        extra + QStringLiteral("</retConsSitCTe>"));
    }
    // Protocolo do documento recebido, com o digest dele.
    std::function<TRespostaHttps()> Protocolo(int cStat, const QString& motivo)
    {
        // Unlike the NF-e fake, the same code appears in the outer answer and in the protocol. The
        // number is passed only for 100, so ProtCTe leaves nProt out of refusals.
        return [this, cStat, motivo] {
            return Sincrona(cStat, ProtCTe(chave, cStat, motivo, digest,
                                         cStat == 100 ? QStringLiteral("135260000000001") : QString()));
        };
    }
    static std::function<TRespostaHttps()> Lote(int cStat)
    {
        return [cStat] { return Sincrona(cStat, QString()); };
    }
    // Closes the connection with no answer. The reception handler has already recorded the key and
    // digest by then, so a later consultation can still report the document as received.
    static std::function<TRespostaHttps()> Perdida()
    {
        return [] {
            TRespostaHttps r;
            r.FecharSemResposta = true;
            return r;
        };
    }
};

// Aponta os componentes do CT-e da ponte para a autorizadora (os da NF-e
// ficam com a tabela que quem chama der).
inline void ApontaComponentesCTe(const TServidorHttpsFalso& sefaz, std::function<void(TDoxDFe&)> outros = nullptr)
{
    const QStringList tabela = Tabela(sefaz.Endereco());
    // The table and outros are captured by value, because the stored function runs later, when
    // components are prepared, and must not depend on this call's locals.
    DefinePreparoComponente([tabela, outros](TDoxDFe& c) {
        // The type is tested at run time because the hook receives every component through the
        // base class. Anything that is not a CT-e goes to outros, or is left untouched when none
        // was given.
        if (auto* ct = dynamic_cast<cte::TDoxCTe*>(&c)) {
            ct->Configuracoes().WebServices().SetParams(tabela);
            ct->Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
            ct->LerParamsIni(false);
        } else if (outros) {
            outros(c);
        }
    });
}

} // namespace SefazFalsaCTe
