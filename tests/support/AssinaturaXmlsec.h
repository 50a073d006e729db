#pragma once
// Assinatura feita por uma ferramenta de fora (xmlsec1), não pelo assinador
// do programa: o elemento recebe o modelo da assinatura (na forma usual, com
// o namespace padrão, ou com o prefixo "ds:") e o xmlsec1 o preenche com a
// chave e o certificado de um PFX de teste. E o certificado de teste de um
// servidor de autorizadora, emitido pela AC de teste.
#include "tests/support/CertificadosTeste.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// O texto de um elemento (a raiz do trecho, com o seu namespace declarado)
// assinado pelo xmlsec1 sobre o primeiro elemento com Id abaixo dela (com
// prefixo ou sem ele); a
// assinatura entra como último filho da raiz. Vazio quando o xmlsec1 falhou
// (erro diz o porquê).
inline QString AssinaComXmlsec(const QString& elemento, const QString& pfx, bool comPrefixo = false,
                               QString* erro = nullptr)
{
    auto falha = [erro](const QString& motivo) {
        if (erro) *erro = motivo;
        return QString();
    };
    const QRegularExpressionMatch alvo =
        QRegularExpression(QStringLiteral("<(?:\\w+:)?(\\w+)[^>]*\\sId=\"([^\"]+)\"")).match(elemento);
    const qsizetype fim = elemento.lastIndexOf(QStringLiteral("</"));
    if (!alvo.hasMatch() || fim < 0) return falha(QStringLiteral("o trecho não tem elemento com Id"));
    const QString p = comPrefixo ? QStringLiteral("ds:") : QString();
    const QString declaracao = comPrefixo ? QStringLiteral(" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"")
                                          : QStringLiteral(" xmlns=\"http://www.w3.org/2000/09/xmldsig#\"");
    const QString modelo =
        QStringLiteral("<%1Signature%2><%1SignedInfo><%1CanonicalizationMethod "
                       "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><%1SignatureMethod "
                       "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><%1Reference URI=\"#%3\">"
                       "<%1Transforms><%1Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                       "<%1Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></%1Transforms>"
                       "<%1DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><%1DigestValue/>"
                       "</%1Reference></%1SignedInfo><%1SignatureValue/><%1KeyInfo><%1X509Data/></%1KeyInfo>"
                       "</%1Signature>")
            .arg(p, declaracao, alvo.captured(2));

    QTemporaryDir dir;
    if (!dir.isValid()) return falha(QStringLiteral("sem pasta temporária"));
    const QString senha = TCertificadosTeste::Instancia().Senha;
    const QString chave = dir.filePath(QStringLiteral("chave.pem")), certificado = dir.filePath(QStringLiteral("cert.pem"));
    // Só o certificado de quem assina vai na assinatura (o PFX traz a AC junto).
    QByteArray saida;
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-in"), pfx,
                                                              QStringLiteral("-nocerts"), QStringLiteral("-nodes"),
                                                              QStringLiteral("-passin"), QStringLiteral("pass:") + senha,
                                                              QStringLiteral("-out"), chave},
                                  &saida) != 0 ||
        TCertificadosTeste::Rodar(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-in"), pfx,
                                                              QStringLiteral("-clcerts"), QStringLiteral("-nokeys"),
                                                              QStringLiteral("-passin"), QStringLiteral("pass:") + senha,
                                                              QStringLiteral("-out"), certificado},
                                  &saida) != 0)
        return falha(QString::fromUtf8(saida));
    const QString entrada = dir.filePath(QStringLiteral("modelo.xml")), assinado = dir.filePath(QStringLiteral("assinado.xml"));
    QFile f(entrada);
    if (!f.open(QIODevice::WriteOnly)) return falha(QStringLiteral("não gravou o modelo"));
    f.write((elemento.left(fim) + modelo + elemento.mid(fim)).toUtf8());
    f.close();
    if (TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"),
                                  {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"), chave + QLatin1Char(',') + certificado,
                                   QStringLiteral("--id-attr:Id"), alvo.captured(1), QStringLiteral("--output"), assinado,
                                   entrada},
                                  &saida) != 0)
        return falha(QString::fromUtf8(saida));
    QString texto = QString::fromUtf8(TCertificadosTeste::LerArquivo(assinado));
    texto.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>\\s*")));
    return texto.trimmed();
}

// Um certificado de servidor (CN e nome DNS alternativo = servidor) emitido
// pela AC de teste, num PFX da pasta com a senha dos certificados de teste;
// vazio quando o openssl falhou.
inline QString CertificadoDeServidorTeste(const QString& pasta, const QString& servidor)
{
    const TCertificadosTeste& c = TCertificadosTeste::Instancia();
    const QString chave = pasta + QStringLiteral("/servidor.key"), crt = pasta + QStringLiteral("/servidor.pem"),
                  pfx = pasta + QStringLiteral("/servidor.pfx");
    if (TCertificadosTeste::Rodar(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-CA"), c.CAPem,
             QStringLiteral("-CAkey"), c.Pasta + QStringLiteral("/ac.key"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"),
             crt, QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/C=BR/O=ICP-Brasil/CN=") + servidor, QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:") + servidor}) != 0)
        return {};
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"),
                                  {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                                   QStringLiteral("-in"), crt, QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
                                   QStringLiteral("pass:") + c.Senha}) != 0)
        return {};
    return pfx;
}

// O PFX do servidor de teste da autorizadora do tipo ("nfe", "cte" ou
// "mdfe"), um dos servidores dos serviços dela; feito uma vez por execução,
// numa pasta só deste processo: a pasta dos certificados é dividida pelos
// testes que rodam ao mesmo tempo, e dois deles gravando a chave e o PFX do
// mesmo servidor ali faziam um ler o arquivo pela metade do outro.
inline QString AutorizadoraDeTeste(const QString& tipo)
{
    static QMap<QString, QString> feitos;
    if (const auto i = feitos.constFind(tipo); i != feitos.constEnd()) return *i;
    static QTemporaryDir propria(QDir::tempPath() + QStringLiteral("/balvex-autorizadora-XXXXXX"));
    if (!propria.isValid()) return {};
    const QString pasta = propria.filePath(QStringLiteral("autorizadora-") + tipo);
    QDir().mkpath(pasta);
    const QString pfx = CertificadoDeServidorTeste(pasta, tipo + QStringLiteral(".svrs.rs.gov.br"));
    if (!pfx.isEmpty()) feitos.insert(tipo, pfx);
    return pfx;
}

// O arquivo com as respostas da SEFAZ que ele traz (o protocolo do
// processado, a resposta ao evento) assinadas pela autorizadora de teste do
// tipo, como a SEFAZ as devolve; as já assinadas ficam como estão. Vazio
// quando a assinatura falhou (erro diz o porquê).
inline QString ComRespostasAssinadas(const QString& xml, QString* erro = nullptr)
{
    static const QRegularExpression resposta(
        QStringLiteral("<(prot(NFe|CTe|MDFe)|retEvento(CTe|MDFe)?)[\\s>].*?</\\1>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inf(QStringLiteral("<(infProt|infEvento)(?=[\\s>])"));
    static const QRegularExpression nProt(QStringLiteral("<nProt>(\\d+)</nProt>"));
    QString r;
    qsizetype de = 0;
    for (auto i = resposta.globalMatch(xml); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        QString elemento = m.captured(0);
        r += xml.mid(de, m.capturedStart() - de);
        de = m.capturedEnd();
        if (elemento.contains(QStringLiteral("Signature"))) {
            r += elemento;
            continue;
        }
        const QString tipo = (m.captured(2) + m.captured(3)).toLower();
        const QString ns = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/%1\"").arg(tipo.isEmpty() ? QStringLiteral("nfe") : tipo);
        // o Id a que a assinatura se refere, quando o escritor não o pôs
        const QRegularExpressionMatch abre = inf.match(elemento);
        const qsizetype fimAbre = elemento.indexOf(QLatin1Char('>'), abre.capturedStart());
        if (abre.hasMatch() && !elemento.mid(abre.capturedStart(), fimAbre - abre.capturedStart()).contains(QStringLiteral(" Id=")))
            elemento.insert(abre.capturedEnd(), QStringLiteral(" Id=\"ID%1\"").arg(nProt.match(elemento).captured(1)));
        // o namespace do tipo declarado na resposta, como no invólucro
        const qsizetype fimRaiz = elemento.indexOf(QLatin1Char('>'));
        const bool declara = !elemento.left(fimRaiz).contains(QStringLiteral("xmlns="));
        if (declara) elemento.insert(elemento.indexOf(QRegularExpression(QStringLiteral("[\\s>]"))), ns);
        QString assinado = AssinaComXmlsec(elemento, AutorizadoraDeTeste(tipo.isEmpty() ? QStringLiteral("nfe") : tipo),
                                           false, erro);
        if (assinado.isEmpty()) return {};
        if (declara) assinado.remove(assinado.indexOf(ns), ns.size());
        r += assinado;
    }
    return r + xml.mid(de);
}

// O PFX de uma empresa de teste (um fornecedor) emitido pela AC de teste, com
// o CNPJ (ou o CPF) dela no nome ("FORNECEDOR TESTE:<documento>"); feito uma
// vez por documento e por execução, numa pasta só deste processo. Vazio
// quando o openssl falhou.
inline QString EmpresaDeTeste(const QString& documento)
{
    static QMap<QString, QString> feitos;
    if (const auto i = feitos.constFind(documento); i != feitos.constEnd()) return *i;
    static QTemporaryDir propria(QDir::tempPath() + QStringLiteral("/balvex-empresa-XXXXXX"));
    if (!propria.isValid()) return {};
    const TCertificadosTeste& c = TCertificadosTeste::Instancia();
    const QString pasta = propria.filePath(QStringLiteral("empresa-") + documento);
    QDir().mkpath(pasta);
    const QString chave = pasta + QStringLiteral("/empresa.key"), crt = pasta + QStringLiteral("/empresa.pem"),
                  pfx = pasta + QStringLiteral("/empresa.pfx");
    if (TCertificadosTeste::Rodar(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-CA"), c.CAPem,
             QStringLiteral("-CAkey"), c.Pasta + QStringLiteral("/ac.key"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"),
             crt, QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/C=BR/O=ICP-Brasil/CN=FORNECEDOR TESTE:") + documento}) != 0)
        return {};
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"),
                                  {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                                   QStringLiteral("-in"), crt, QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
                                   QStringLiteral("pass:") + c.Senha}) != 0)
        return {};
    feitos.insert(documento, pfx);
    return pfx;
}
