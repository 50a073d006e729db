#pragma once
// Assinatura de verdade, com o certificado de teste, de XML montado pelos
// testes: o documento de um arquivo processado e o evento processado que a
// SEFAZ devolve (o evento assinado e a resposta que o registrou).
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/CertificadosTeste.h"

#include <QRegularExpression>
#include <QString>

// A resposta da SEFAZ que vem depois do documento (o protocolo do
// processado) ligada ao documento assinado, como a SEFAZ a devolve: o digVal
// é o digest da assinatura e a chave em branco passa a ser a do documento.
inline QString LigaProtocoloAoAssinado(QString resto, const QString& assinado)
{
    const qsizetype ini = resto.indexOf(QStringLiteral("<infProt"));
    const qsizetype fim = ini < 0 ? -1 : resto.indexOf(QStringLiteral("</infProt>"), ini);
    const QString digest =
        QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(assinado).captured(1);
    if (fim < 0 || digest.isEmpty()) return resto;
    const QString chave = QRegularExpression(QStringLiteral("Id=\"[A-Za-z]+(\\d{44})\"")).match(assinado).captured(1);
    QString inf = resto.mid(ini, fim - ini);
    const QString digVal = QStringLiteral("<digVal>%1</digVal>").arg(digest);
    const QRegularExpression comDigVal(QStringLiteral("<digVal\\s*/>|<digVal>[^<]*</digVal>"));
    if (inf.contains(comDigVal))
        inf.replace(comDigVal, digVal);
    else
        inf.replace(QStringLiteral("<cStat>"), digVal + QStringLiteral("<cStat>"));
    inf.replace(QRegularExpression(QStringLiteral("<(ch(?:NFe|CTe|MDFe))\\s*/>|<(ch(?:NFe|CTe|MDFe))></\\2>")),
                QStringLiteral("<\\1\\2>%1</\\1\\2>").arg(chave));
    return resto.left(ini) + inf + resto.mid(fim);
}

// Troca a assinatura do primeiro elemento docElement do texto por uma de
// verdade sobre infElement; vazio sem o certificado ou sem o elemento.
// Com pfx (senha a dos certificados de teste), assina com esse certificado.
inline QString AssinaDeVerdade(const QString& xml, const QString& docElement, const QString& infElement,
                               const QString& pfx = {})
{
    TDFeSSL ssl;
    if (!PreparaAssinaturaTeste(ssl)) return {};
    if (!pfx.isEmpty()) ssl.SetArquivoPFX(pfx);
    const QRegularExpressionMatch inicio =
        QRegularExpression(QStringLiteral("<") + docElement + QStringLiteral("[ >]")).match(xml);
    if (!inicio.hasMatch()) return {};
    const QString fecha = QStringLiteral("</") + docElement + QLatin1Char('>');
    const qsizetype fim = xml.indexOf(fecha, inicio.capturedStart());
    if (fim < 0) return {};
    const qsizetype de = inicio.capturedStart(), ate = fim + fecha.size();
    const QString assinado = ssl.Assinar(xml.mid(de, ate - de), docElement, infElement);
    return xml.left(de) + assinado + LigaProtocoloAoAssinado(xml.mid(ate), assinado);
}

// O texto sem as assinaturas.
inline QString SemAssinatura(QString xml)
{
    return xml.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>")));
}

// Evento processado de um documento (sufixo "NFe", "CTe" ou "MDFe"), com o
// evento assinado de verdade e a resposta da SEFAZ com o cStat pedido.
struct TEventoProcessadoTeste {
    QString Sufixo = QStringLiteral("MDFe");
    QString Chave;
    int tpEvento = 110111;
    int cStat = 135;
    QString xMotivo = QStringLiteral("Evento registrado e vinculado ao documento");
    QString nProt = QStringLiteral("935260000000777");
    QString ChaveResposta; // vazio: a mesma do evento
    QString PFX;           // vazio: o certificado da empresa de teste
    QString Autor;         // CNPJ do autor; vazio: o emitente da chave

    QString Xml() const
    {
        const bool nfe = Sufixo == QLatin1String("NFe");
        const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/") + Sufixo.toLower();
        const QString versao = nfe ? QStringLiteral("1.00") : Sufixo == QLatin1String("CTe") ? QStringLiteral("4.00")
                                                                                             : QStringLiteral("3.00");
        const QString evento = nfe ? QStringLiteral("evento") : QStringLiteral("evento") + Sufixo;
        const QString retorno = nfe ? QStringLiteral("retEvento") : QStringLiteral("retEvento") + Sufixo;
        const QString tag = QStringLiteral("ch") + Sufixo;
        // Na forma do schema de cada tipo: a NF-e com verEvento, o atributo
        // versao no detEvento e a sequência de dois dígitos no Id; o CT-e e o
        // MDF-e com o grupo do cancelamento dentro do detEvento.
        const QString detalhe = QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>935260000000001</nProt>"
                                               "<xJust>Erro na digitacao do documento</xJust>");
        const QString det = nfe ? QStringLiteral("<verEvento>%1</verEvento><detEvento versao=\"%1\">%2</detEvento>")
                                      .arg(versao, detalhe)
                                : QStringLiteral("<detEvento versaoEvento=\"%1\"><evCanc%2>%3</evCanc%2></detEvento>")
                                      .arg(versao, Sufixo, detalhe);
        const QString assinado = AssinaDeVerdade(
            QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><infEvento Id=\"ID%4%5%6\"><cOrgao>35</cOrgao>"
                           "<tpAmb>2</tpAmb><CNPJ>@AUTOR@</CNPJ><%7>%5</%7>"
                           "<dhEvento>2026-03-11T10:00:00-03:00</dhEvento><tpEvento>%4</tpEvento>"
                           "<nSeqEvento>1</nSeqEvento>%8</infEvento></%1>")
                .arg(evento, ns, versao)
                .arg(tpEvento)
                .arg(Chave, nfe ? QStringLiteral("01") : QStringLiteral("001"), tag, det)
                // o autor do evento é o emitente da chave
                .replace(QStringLiteral("@AUTOR@"), Autor.isEmpty() ? Chave.mid(6, 14) : Autor),
            evento, QStringLiteral("infEvento"), PFX);
        if (assinado.isEmpty()) return {};
        return QStringLiteral("<procEvento%1 xmlns=\"%2\" versao=\"%3\">").arg(Sufixo, ns, versao) + assinado +
               QStringLiteral("<%1 versao=\"%2\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                              "<cOrgao>35</cOrgao><cStat>%3</cStat><xMotivo>%4</xMotivo><%5>%6</%5>"
                              "<tpEvento>%7</tpEvento><nSeqEvento>1</nSeqEvento>"
                              "<dhRegEvento>2026-03-11T10:00:05-03:00</dhRegEvento><nProt>%8</nProt>"
                              "</infEvento></%1></procEvento%9>")
                   .arg(retorno, versao)
                   .arg(cStat)
                   .arg(xMotivo, tag, ChaveResposta.isEmpty() ? Chave : ChaveResposta)
                   .arg(tpEvento)
                   .arg(nProt, Sufixo);
    }
};

// Um certificado feito por conta própria (sem AC da ICP-Brasil), com o
// sujeito dado ("/CN=EMPRESA:12345678000195"), num PFX da pasta com a senha
// dos certificados de teste; vazio quando o openssl falhou.
inline QString CertificadoPorContaPropria(const QString& pasta, const QString& sujeito)
{
    const QString chave = pasta + QStringLiteral("/propria.key"), crt = pasta + QStringLiteral("/propria.pem"),
                  pfx = pasta + QStringLiteral("/propria.pfx");
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"),
                                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave,
                                   QStringLiteral("-out"), crt, QStringLiteral("-days"), QStringLiteral("30"),
                                   QStringLiteral("-utf8"), QStringLiteral("-subj"), sujeito}) != 0)
        return {};
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"),
                                  {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                                   QStringLiteral("-in"), crt, QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
                                   QStringLiteral("pass:") + TCertificadosTeste::Instancia().Senha}) != 0)
        return {};
    return pfx;
}
