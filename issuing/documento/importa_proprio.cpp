#include "issuing/documento/importa_proprio.h"

#include "data/QuorConfigPapel.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxDFeHttpOpenSSL.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "platform/PastaPrograma.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/cte/DoxCTeServicos.h"
#include "fiscal/mdfe/DoxMDFeServicos.h"
#include "fiscal/nfe/DoxNFeServicos.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>

namespace documento {

namespace {

// Os nomes de cada tipo nos dois formatos aceitos.
struct TNomes {
    QString ProcEvento, Evento, RetEvento;
    QString TagChave;         // chave dentro do evento
    QString Nome;             // como o usuário conhece o documento
    QString Do;               // "a assinatura do CT-e", "da NF-e"
    QString Deste;            // "deste MDF-e", "desta NFC-e"
};

TNomes NomesDo(TTipoProprio tipo, const QString& chave = QString())
{
    switch (tipo) {
    case TTipoProprio::CTe:
        return {QStringLiteral("procEventoCTe"), QStringLiteral("eventoCTe"), QStringLiteral("retEventoCTe"),
                QStringLiteral("chCTe"), QStringLiteral("CT-e"), QStringLiteral("do"), QStringLiteral("deste")};
    case TTipoProprio::MDFe:
        return {QStringLiteral("procEventoMDFe"), QStringLiteral("eventoMDFe"), QStringLiteral("retEventoMDFe"),
                QStringLiteral("chMDFe"), QStringLiteral("MDF-e"), QStringLiteral("do"), QStringLiteral("deste")};
    case TTipoProprio::NFe:
        break;
    }
    // A NFC-e tem o modelo 65 na chave (posições 21 e 22).
    const bool nfce = chave.mid(20, 2) == QLatin1String("65");
    return {QStringLiteral("procEventoNFe"), QStringLiteral("evento"), QStringLiteral("retEvento"),
            QStringLiteral("chNFe"), nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"),
            QStringLiteral("da"), QStringLiteral("desta")};
}

// Os textos do XML pelo caminho de nomes locais ("a/b/c"), a primeira
// ocorrência de cada um; os atributos como "a/b@Id" e o namespace do
// elemento como "a/b#ns". DTD não é aceita.
struct TLeitura {
    bool Ok = false;
    QString Raiz;
    QHash<QString, QString> Valores;
    QString Valor(const QString& caminho) const { return Valores.value(caminho).trimmed(); }
};

TLeitura Le(const QString& xml)
{
    TLeitura l;
    QXmlStreamReader r(xml);
    QStringList caminho;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isDTD()) return l;
        if (r.isStartElement()) {
            caminho << r.name().toString();
            if (caminho.size() == 1) l.Raiz = caminho.first();
            const QString aqui = caminho.join(QLatin1Char('/'));
            if (const QString ns = aqui + QStringLiteral("#ns"); !l.Valores.contains(ns))
                l.Valores.insert(ns, r.namespaceUri().toString());
            for (const auto& a : r.attributes()) {
                const QString nome = aqui + QLatin1Char('@') + a.name().toString();
                if (!l.Valores.contains(nome)) l.Valores.insert(nome, a.value().toString());
            }
        } else if (r.isEndElement()) {
            if (!caminho.isEmpty()) caminho.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            const QString aqui = caminho.join(QLatin1Char('/'));
            if (!l.Valores.contains(aqui)) l.Valores.insert(aqui, r.text().toString());
        }
    }
    l.Ok = !r.hasError() && !l.Raiz.isEmpty();
    return l;
}

TTipoArquivoDFe TipoDoArquivo(TTipoProprio tipo)
{
    switch (tipo) {
    case TTipoProprio::CTe: return TTipoArquivoDFe::CTe;
    case TTipoProprio::MDFe: return TTipoArquivoDFe::MDFe;
    case TTipoProprio::NFe: break;
    }
    return TTipoArquivoDFe::NFe;
}

// O caminho (nomes locais a partir da raiz) do elemento com o Id do
// documento, onde o leitor do documento o lê: abaixo do documento que a
// tabela das formas põe no invólucro processado, ou abaixo da raiz quando o
// arquivo é o documento sozinho. A assinatura conferida é a desse elemento.
QString CaminhoDoDocumento(const TLeitura& l, TTipoProprio tipo)
{
    if (const TFormaDFe* forma = FormaDoInvolucro(TipoDoArquivo(tipo), l.Raiz))
        return l.Raiz + QLatin1Char('/') + forma->Documento + QLatin1Char('/') + forma->Inf;
    return l.Raiz + QLatin1Char('/') + FormasDFe(TipoDoArquivo(tipo)).front().Inf;
}

// Vazio quando cada elemento do caminho do documento (o invólucro, o
// documento e o elemento assinado) está no namespace do tipo; senão, o
// motivo. O leitor de cada tipo lê os nomes sem olhar o namespace: um
// documento de outro namespace não é o documento fiscal.
QString ConfereNamespace(const TLeitura& l, const QString& caminho, TTipoProprio tipo, const QString& nome)
{
    const QString esperado = NamespaceDFe(TipoDoArquivo(tipo));
    QString passo;
    for (const QString& elemento : caminho.split(QLatin1Char('/'))) {
        passo = passo.isEmpty() ? elemento : passo + QLatin1Char('/') + elemento;
        const QString ns = l.Valores.value(passo + QStringLiteral("#ns"));
        if (ns != esperado)
            return QStringLiteral("o elemento <%1> está no namespace \"%2\", e não no %3 (\"%4\")")
                .arg(elemento, ns, nome, esperado);
    }
    return QString();
}

// O caminho do protocolo que a SEFAZ junta ao documento processado.
QString CaminhoDoProtocolo(const TLeitura& l, TTipoProprio tipo)
{
    const TFormaDFe* forma = FormaDoInvolucro(TipoDoArquivo(tipo), l.Raiz);
    return l.Raiz + QLatin1Char('/') + (forma ? forma->Protocolo : FormasDFe(TipoDoArquivo(tipo)).front().Protocolo) +
           QStringLiteral("/infProt");
}

// A conferência da assinatura do elemento do caminho: o digest e o
// certificado que ela dá são os da assinatura conferida.
TAssinaturaConferida Conferida(const QString& xml, const QString& caminho)
{
    TAssinaturaConferida r;
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        auto* xs = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass());
        if (!xs) {
            r.Erro = QStringLiteral("a assinatura não pôde ser conferida");
            return r;
        }
        r = xs->ConferirAssinatura(xml, caminho);
        if (!r.Valida && r.Erro.isEmpty()) r.Erro = QStringLiteral("o valor da assinatura não confere");
    } catch (const std::exception& e) {
        r = TAssinaturaConferida();
        r.Erro = QString::fromUtf8(e.what());
        if (r.Erro.isEmpty()) r.Erro = QStringLiteral("a assinatura não pôde ser conferida");
    }
    return r;
}

int Inteiro(const QString& texto)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    return ok ? v : 0;
}

QString SoDigitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit()) d += c;
    return d;
}

QString Situacao(int cStat, const QString& xMotivo)
{
    return xMotivo.isEmpty() ? QStringLiteral("cStat %1").arg(cStat)
                             : QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo);
}

bool CstatDocumentoCancelado(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

// Evento registrado: 135 e 136 para todos; 155 é o cancelamento fora de
// prazo, que só a NF-e tem.
bool CstatEventoRegistrado(int cStat, TTipoProprio tipo, TEventoProprio evento)
{
    if (cStat == 135 || cStat == 136) return true;
    return cStat == 155 && tipo == TTipoProprio::NFe && evento == TEventoProprio::Cancelamento;
}

QString NomeDoEvento(TEventoProprio evento)
{
    return evento == TEventoProprio::Encerramento ? QStringLiteral("encerramento") : QStringLiteral("cancelamento");
}

// O cancelamento da NF-e também vem como cancelamento por substituição
// (110112, da NFC-e substituída por outra); nos outros tipos o código é um só.
bool EventoEsperado(int tpEvento, TTipoProprio tipo, TEventoProprio evento)
{
    if (tpEvento == int(evento)) return true;
    return tipo == TTipoProprio::NFe && evento == TEventoProprio::Cancelamento && tpEvento == 110112;
}

QString CodigosDoEvento(TTipoProprio tipo, TEventoProprio evento)
{
    if (tipo == TTipoProprio::NFe && evento == TEventoProprio::Cancelamento) return QStringLiteral("110111 ou 110112");
    return QString::number(int(evento));
}

// O leitor de XML da conferência da assinatura não aceita uma entrada acima
// deste tamanho (a libxml2 sem a opção de entradas enormes).
constexpr qsizetype LimiteLeitorXml = 10000000;

// Vazio quando o leitor de XML da conferência lê o texto como um documento
// só; senão, a causa (frase sem ponto final): mais de um documento no
// arquivo, o limite do leitor para entradas grandes, ou o erro de leitura.
QString MotivoDaLeitura(const QString& xml)
{
    const QString erro = ErroLeituraXml(xml);
    // O limite é o do tamanho do arquivo, seja qual for o conteúdo: um
    // comentário grande não muda a causa, e vários menores não passam.
    if (const qsizetype bytes = xml.toUtf8().size(); bytes > LimiteLeitorXml)
        return QStringLiteral("o arquivo tem %1 bytes e passa do limite do leitor de XML para um documento (%2 bytes%3)")
            .arg(bytes)
            .arg(LimiteLeitorXml)
            .arg(erro.isEmpty() ? QString() : QStringLiteral(": ") + erro);
    if (erro.isEmpty()) return QString();
    if (erro.contains(QLatin1String("Extra content at the end of the document")))
        return QStringLiteral("o arquivo traz mais de um documento (%1); importe um documento por arquivo").arg(erro);
    return QStringLiteral("o arquivo não pôde ser lido como XML (%1)").arg(erro);
}

// --- quem assinou
//
// Uma assinatura que confere só diz que o texto não mudou depois de
// assinado, por quem quer que tenha o certificado que o próprio arquivo traz.
// O documento e o evento próprios só valem assinados pelo emitente (o mesmo
// CNPJ raiz, ou o mesmo CPF) com um certificado da ICP-Brasil, ou com a
// resposta da SEFAZ assinada por ela junto.

// As AC extras da máquina ("Autoridades extras"), as mesmas em que o
// transporte confia; vazio sem elas.
QString AutoridadesExtras()
{
    const TConfigPapeis<IConfigCertificado> config;
    if (!config) return QString();
    const QString ca = config->GetNFArquivoCA().trimmed();
    return ca.isEmpty() ? QString() : CaminhoPrograma(ca);
}

// O emitente que o documento diz (emit/CNPJ ou emit/CPF; no evento, o CNPJ
// ou o CPF do autor): só os dígitos, um dos dois preenchido.
struct TEmitente {
    QString CNPJ;
    QString CPF;
    QString Documento() const { return CPF.isEmpty() ? CNPJ : CPF; }
    // Como vai nas posições 7 a 20 da chave: o CNPJ, ou o CPF com zeros à frente.
    QString NaChave() const { return CPF.isEmpty() ? CNPJ : CPF.rightJustified(14, QLatin1Char('0')); }
};

// "CNPJ 12345678000195", "CPF 52998224725".
QString Descricao(const QString& documento)
{
    return (documento.size() == 11 ? QStringLiteral("CPF ") : QStringLiteral("CNPJ ")) + documento;
}

// O emitente nos filhos CNPJ e CPF do elemento do caminho.
TEmitente EmitenteEm(const TLeitura& l, const QString& caminho)
{
    return {SoDigitos(l.Valor(caminho + QStringLiteral("/CNPJ"))), SoDigitos(l.Valor(caminho + QStringLiteral("/CPF")))};
}

// Vazio quando o documento diz um emitente só (CNPJ de 14 dígitos ou CPF de
// 11) e é ele que está na chave; senão, o motivo.
QString ConfereEmitenteDaChave(const TEmitente& e, const QString& chave)
{
    const bool cnpj = !e.CNPJ.isEmpty(), cpf = !e.CPF.isEmpty();
    if (cnpj == cpf || (cnpj && e.CNPJ.size() != 14) || (cpf && e.CPF.size() != 11))
        return QStringLiteral("o documento não diz quem é o emitente (um CNPJ de 14 dígitos ou um CPF de 11)");
    const QString naChave = chave.mid(6, 14);
    if (naChave != e.NaChave())
        return QStringLiteral("a chave de acesso é do emitente %1, e o documento diz que o emitente é o %2")
            .arg(naChave.isEmpty() ? QStringLiteral("em branco") : naChave, Descricao(e.Documento()));
    return QString();
}

// O titular do certificado é o emitente que o documento diz: do emitente de
// CNPJ, um certificado de CNPJ com a mesma raiz (8 primeiros dígitos); do
// emitente de CPF, um certificado do mesmo CPF.
bool MesmoTitular(const QString& titular, const TEmitente& emitente)
{
    if (!emitente.CPF.isEmpty()) return titular.size() == 11 && titular == emitente.CPF;
    return titular.size() == 14 && emitente.CNPJ.size() == 14 && titular.left(8) == emitente.CNPJ.left(8);
}

// Vazio quando o certificado da assinatura conferida é da ICP-Brasil (ou das
// AC extras) e o titular dele é o emitente; senão, o motivo.
QString ConfereAssinante(const QString& certificado, const TEmitente& emitente)
{
    try {
        if (const QString erro = ConfereCadeiaAssinante(certificado, AutoridadesExtras()); !erro.isEmpty()) return erro;
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        if (!ssl.CarregarCertificadoPublico(certificado)) return QStringLiteral("o certificado da assinatura não pôde ser lido");
        const QString titular = SoDigitos(ssl.DadosCertificado().CNPJ());
        ssl.DescarregarCertificado();
        if (!MesmoTitular(titular, emitente))
            return QStringLiteral("o certificado de quem assinou é de %1, não do emitente (%2)")
                .arg(titular.isEmpty() ? QStringLiteral("um titular sem CNPJ") : titular, emitente.Documento());
        return QString();
    } catch (const std::exception& e) {
        const QString erro = QString::fromUtf8(e.what());
        return erro.isEmpty() ? QStringLiteral("a assinatura não pôde ser conferida") : erro;
    }
}

// --- a resposta da SEFAZ
//
// A resposta assinada (o protocolo do documento, a resposta ao evento) só
// conta quando é a deste documento e de uma autorizadora: a que o leitor lê
// (o único elemento no caminho dela), com a chave do documento e, no
// protocolo, o digVal igual ao DigestValue da assinatura do documento que a
// conferência conferiu (sem esse digest, o protocolo não se liga a nada); e
// assinada por um certificado da ICP-Brasil (ou das AC extras) emitido para
// um dos servidores dos serviços das autorizadoras deste tipo de documento
// que o programa traz nas suas tabelas. Um certificado de empresa qualquer
// da ICP-Brasil não é de autorizadora: só ela tem certificado com o nome
// desses servidores. Os portais (consulta pelo QR Code, consulta pública) e
// os endereços numéricos não contam.

// Os servidores dos serviços das autorizadoras do tipo, em minúsculas.
const QSet<QString>& ServidoresDasAutorizadoras(TTipoProprio tipo)
{
    auto servidores = [](const QByteArray& tabela) {
        QSet<QString> r;
        static const QRegularExpression linha(QStringLiteral("^([A-Za-z0-9_.-]+)=https?://([A-Za-z0-9.-]+)"),
                                              QRegularExpression::MultilineOption);
        static const QRegularExpression numerico(QStringLiteral("^[0-9.]+$"));
        for (auto i = linha.globalMatch(QString::fromUtf8(tabela)); i.hasNext();) {
            const QRegularExpressionMatch m = i.next();
            const QString host = m.captured(2).toLower();
            if (m.captured(1).startsWith(QLatin1String("URL-")) || numerico.match(host).hasMatch()) continue;
            r.insert(host);
        }
        return r;
    };
    static const QSet<QString> nfe = servidores(DoxNFeServicosIni());
    static const QSet<QString> cte = servidores(cte::DoxCTeServicosIni());
    static const QSet<QString> mdfe = servidores(mdfe::DoxMDFeServicosIni());
    switch (tipo) {
    case TTipoProprio::CTe: return cte;
    case TTipoProprio::MDFe: return mdfe;
    case TTipoProprio::NFe: break;
    }
    return nfe;
}

// Um nome do certificado que é um servidor das autorizadoras do tipo (o
// curinga "*.dominio" vale por um nível só, como na conexão segura).
bool NomeDeAutorizadora(const QString& nome, TTipoProprio tipo)
{
    const QSet<QString>& servidores = ServidoresDasAutorizadoras(tipo);
    if (servidores.contains(nome)) return true;
    if (!nome.startsWith(QLatin1String("*.")) || nome.count(QLatin1Char('.')) < 3) return false;
    const QString dominio = nome.mid(1);
    for (const QString& s : servidores)
        if (s.endsWith(dominio) && !s.left(s.size() - dominio.size()).contains(QLatin1Char('.'))) return true;
    return false;
}

// Vazio quando o arquivo traz, no caminho da resposta, a resposta da SEFAZ a
// este documento (a chave e, no protocolo, o digest da assinatura conferida
// do documento) assinada por uma autorizadora do tipo; senão, o motivo. Sem
// digest (nullptr) é a resposta a um evento, que não traz o digest dele.
QString ConfereRespostaAssinada(const QString& xml, const QString& caminho, const QString& tagChave,
                                const QString& chave, const QString* digest, TTipoProprio tipo)
{
    const TLeitura l = Le(xml);
    const QString pai = caminho.section(QLatin1Char('/'), 0, -2);
    if (!l.Valores.contains(pai + QStringLiteral("/Signature/SignatureValue")))
        return QStringLiteral("a resposta da SEFAZ no arquivo não vem assinada");
    const QString chaveResposta = SoDigitos(l.Valor(caminho + QLatin1Char('/') + tagChave));
    if (chaveResposta != chave)
        return QStringLiteral("a resposta da SEFAZ é de outro documento (chave %1)")
            .arg(chaveResposta.isEmpty() ? QStringLiteral("em branco") : chaveResposta);
    if (digest) {
        if (digest->isEmpty())
            return QStringLiteral("a assinatura do documento não traz o DigestValue a que a resposta da SEFAZ se liga");
        const QString digVal = l.Valor(caminho + QStringLiteral("/digVal"));
        if (digVal != *digest)
            return QStringLiteral("a resposta da SEFAZ é de outra versão assinada do documento (digVal %1)")
                .arg(digVal.isEmpty() ? QStringLiteral("em branco") : digVal);
    }
    // conferida no próprio arquivo, no lugar em que o leitor a lê
    const TAssinaturaConferida resposta = Conferida(xml, caminho);
    if (!resposta.Valida)
        return QStringLiteral("a assinatura da resposta da SEFAZ não confere (%1)").arg(resposta.Erro);
    try {
        if (const QString erro = ConfereCadeiaAssinante(resposta.Certificado, AutoridadesExtras()); !erro.isEmpty())
            return QStringLiteral("a resposta da SEFAZ: %1").arg(erro);
        const QStringList nomes = NomesDoServidorDoCertificado(resposta.Certificado);
        if (std::none_of(nomes.cbegin(), nomes.cend(), [tipo](const QString& nome) { return NomeDeAutorizadora(nome, tipo); }))
            return QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de %1)")
                .arg(nomes.isEmpty() ? QStringLiteral("um titular sem nome") : nomes.first());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Vazio quando quem assinou o elemento (a assinatura conferida) é o emitente
// que o documento diz, ou quando a resposta da SEFAZ a este documento,
// assinada, vem junto; senão, os dois motivos.
QString ConfereOrigem(const QString& xml, const TAssinaturaConferida& assinatura, const TEmitente& emitente,
                      const QString& chave, const QString& resposta, const QString& tagChave, const QString* digest,
                      TTipoProprio tipo)
{
    const QString assinante = ConfereAssinante(assinatura.Certificado, emitente);
    if (assinante.isEmpty()) return QString();
    const QString sefaz = ConfereRespostaAssinada(xml, resposta, tagChave, chave, digest, tipo);
    if (sefaz.isEmpty()) return QString();
    return QStringLiteral("%1; e %2").arg(assinante, sefaz);
}

TEventoConferido Recusa(const QString& motivo)
{
    TEventoConferido c;
    c.Motivo = motivo;
    return c;
}

TEventoConferido ConfereEvento(const QString& xml, const TLeitura& l, const TNomes& n, const TDocumentoProprio& doc,
                               TEventoProprio evento)
{
    const QString inf = n.ProcEvento + QLatin1Char('/') + n.Evento + QStringLiteral("/infEvento/");
    const QString ret = n.ProcEvento + QLatin1Char('/') + n.RetEvento + QStringLiteral("/infEvento/");
    const QString chave = SoDigitos(l.Valor(inf + n.TagChave));
    if (chave != doc.Chave)
        return Recusa(QStringLiteral("o evento é de outro documento (chave %1)")
                          .arg(chave.isEmpty() ? QStringLiteral("em branco") : chave));
    const QString tipo = l.Valor(inf + QStringLiteral("tpEvento"));
    if (!EventoEsperado(Inteiro(tipo), doc.Tipo, evento))
        return Recusa(QStringLiteral("o evento %1 não é de %2 (%3)")
                          .arg(tipo.isEmpty() ? QStringLiteral("sem tipo") : tipo, NomeDoEvento(evento),
                               CodigosDoEvento(doc.Tipo, evento)));
    if (!l.Valores.contains(ret + QStringLiteral("cStat")))
        return Recusa(QStringLiteral("o evento não traz a resposta da SEFAZ"));
    TEventoConferido c;
    c.cStat = Inteiro(l.Valor(ret + QStringLiteral("cStat")));
    c.xMotivo = l.Valor(ret + QStringLiteral("xMotivo"));
    if (!CstatEventoRegistrado(c.cStat, doc.Tipo, evento))
        return Recusa(QStringLiteral("a SEFAZ não registrou o evento (%1)").arg(Situacao(c.cStat, c.xMotivo)));
    const QString chaveRet = SoDigitos(l.Valor(ret + n.TagChave));
    if (!chaveRet.isEmpty() && chaveRet != doc.Chave)
        return Recusa(QStringLiteral("a resposta da SEFAZ é de outro documento (chave %1)").arg(chaveRet));
    const QString tipoRet = l.Valor(ret + QStringLiteral("tpEvento"));
    if (!tipoRet.isEmpty() && Inteiro(tipoRet) != Inteiro(tipo))
        return Recusa(QStringLiteral("a resposta da SEFAZ é de outro evento (%1)").arg(tipoRet));
    // o evento e a resposta onde o leitor os lê
    const QString caminhoEvento = inf.chopped(1), caminhoResposta = ret.chopped(1);
    if (const QString ns = ConfereNamespace(l, caminhoEvento, doc.Tipo, n.Do + QLatin1Char(' ') + n.Nome);
        !ns.isEmpty())
        return Recusa(ns);
    const TAssinaturaConferida assinatura = Conferida(xml, caminhoEvento);
    if (!assinatura.Valida)
        return Recusa(QStringLiteral("a assinatura do evento não confere (%1)").arg(assinatura.Erro));
    // O autor do evento é o emitente do documento: o da chave, e quem assinou.
    const TEmitente autor = EmitenteEm(l, caminhoEvento);
    if (const QString emitente = ConfereEmitenteDaChave(autor, doc.Chave); !emitente.isEmpty())
        return Recusa(QStringLiteral("o evento não é do emitente (%1)").arg(emitente));
    if (!doc.Emitente.isEmpty() && autor.Documento() != doc.Emitente)
        return Recusa(QStringLiteral("o evento não é do emitente (o autor do evento é o %1, e o emitente do "
                                     "documento é o %2)")
                          .arg(Descricao(autor.Documento()), Descricao(doc.Emitente)));
    if (const QString origem =
            ConfereOrigem(xml, assinatura, autor, doc.Chave, caminhoResposta, n.TagChave, nullptr, doc.Tipo);
        !origem.isEmpty())
        return Recusa(QStringLiteral("o evento não foi assinado pelo emitente (%1)").arg(origem));
    c.nProt = l.Valor(ret + QStringLiteral("nProt"));
    c.Registro = QDateTime::fromString(l.Valor(ret + QStringLiteral("dhRegEvento")), Qt::ISODate);
    c.XML = xml;
    c.Aceito = true;
    return c;
}

TEventoConferido ConfereProcessado(const QString& xml, const TLeitura& l, const TNomes& n,
                                   const TDocumentoProprio& doc, TEventoProprio evento)
{
    if (evento != TEventoProprio::Cancelamento)
        return Recusa(QStringLiteral("o arquivo é %1 próprio %2, não o evento de %3")
                          .arg(n.Do == QLatin1String("da") ? QStringLiteral("a") : QStringLiteral("o"), n.Nome,
                               NomeDoEvento(evento)));
    // O elemento do documento onde o leitor o lê (abaixo de CTe ou CTeOS).
    const QString caminho = CaminhoDoDocumento(l, doc.Tipo);
    const QString chave = SoDigitos(l.Valor(caminho + QStringLiteral("@Id")));
    if (chave != doc.Chave)
        return Recusa(QStringLiteral("o arquivo é de outro documento (chave %1)")
                          .arg(chave.isEmpty() ? QStringLiteral("em branco") : chave));
    if (const QString ns = ConfereNamespace(l, caminho, doc.Tipo, n.Do + QLatin1Char(' ') + n.Nome); !ns.isEmpty())
        return Recusa(ns);
    const QString prot = CaminhoDoProtocolo(l, doc.Tipo) + QLatin1Char('/');
    TEventoConferido c;
    c.cStat = Inteiro(l.Valor(prot + QStringLiteral("cStat")));
    c.xMotivo = l.Valor(prot + QStringLiteral("xMotivo"));
    if (!CstatDocumentoCancelado(c.cStat)) {
        if (c.cStat == 0) return Recusa(QStringLiteral("o arquivo não traz o protocolo do cancelamento"));
        return Recusa(QStringLiteral("o protocolo do arquivo não é de cancelamento (%1)").arg(Situacao(c.cStat, c.xMotivo)));
    }
    const QString chaveProt = SoDigitos(l.Valor(prot + n.TagChave));
    if (!chaveProt.isEmpty() && chaveProt != doc.Chave)
        return Recusa(QStringLiteral("o protocolo é de outro documento (chave %1)").arg(chaveProt));
    const TAssinaturaConferida assinatura = Conferida(xml, caminho);
    if (!assinatura.Valida)
        return Recusa(QStringLiteral("a assinatura do documento não confere (%1)").arg(assinatura.Erro));
    const TEmitente emitente = EmitenteEm(l, caminho + QStringLiteral("/emit"));
    if (const QString erro = ConfereEmitenteDaChave(emitente, doc.Chave); !erro.isEmpty())
        return Recusa(QStringLiteral("o documento não é do emitente da chave (%1)").arg(erro));
    if (!doc.Emitente.isEmpty() && emitente.Documento() != doc.Emitente)
        return Recusa(QStringLiteral("o documento é de outro emitente (%1, não o %2)")
                          .arg(Descricao(emitente.Documento()), Descricao(doc.Emitente)));
    if (const QString origem = ConfereOrigem(xml, assinatura, emitente, doc.Chave, CaminhoDoProtocolo(l, doc.Tipo),
                                             n.TagChave, &assinatura.DigestValue, doc.Tipo);
        !origem.isEmpty())
        return Recusa(QStringLiteral("o documento não foi assinado pelo emitente (%1)").arg(origem));
    if (!doc.Digest.isEmpty() && assinatura.DigestValue != doc.Digest)
        return Recusa(QStringLiteral("é outra versão assinada %1 %2, não a autorizada").arg(n.Deste, n.Nome));
    c.nProt = l.Valor(prot + QStringLiteral("nProt"));
    c.Registro = QDateTime::fromString(l.Valor(prot + QStringLiteral("dhRecbto")), Qt::ISODate);
    c.XML = xml;
    c.Aceito = true;
    return c;
}

} // namespace

QString ConfereAssinaturaXML(const QString& xml, const QString& infElement)
{
    const TAssinaturaConferida assinatura = Conferida(xml, infElement);
    return assinatura.Valida ? QString() : assinatura.Erro;
}

QString ConfereDocumentoProprio(const QString& xml, TTipoProprio tipo)
{
    // Um texto que o leitor não lê não chega a ter a assinatura conferida.
    if (const QString leitura = MotivoDaLeitura(xml); !leitura.isEmpty())
        return QStringLiteral("O arquivo não foi importado: %1.").arg(leitura);
    // A chave pelo Id do elemento que o leitor lê (diz também se é NF-e ou
    // NFC-e); é dele a assinatura conferida.
    const TLeitura l = Le(xml);
    const QString caminho = CaminhoDoDocumento(l, tipo);
    const QString chave = SoDigitos(l.Valor(caminho + QStringLiteral("@Id")));
    const TNomes n = NomesDo(tipo, chave);
    if (const QString ns = ConfereNamespace(l, caminho, tipo, n.Do + QLatin1Char(' ') + n.Nome); !ns.isEmpty())
        return QStringLiteral("O arquivo não foi importado: %1.").arg(ns);
    const TAssinaturaConferida assinatura = Conferida(xml, caminho);
    if (!assinatura.Valida)
        return QStringLiteral("A assinatura %1 %2 não confere (%3): o arquivo não é o documento assinado que foi à "
                              "SEFAZ e não foi importado.")
            .arg(n.Do, n.Nome, assinatura.Erro);
    // Quem emitiu é o que o documento diz (o mesmo elemento que a importação
    // lê), e é ele que tem de estar na chave e ter assinado.
    const TEmitente emitente = EmitenteEm(l, caminho + QStringLiteral("/emit"));
    if (const QString motivo = ConfereEmitenteDaChave(emitente, chave); !motivo.isEmpty())
        return QStringLiteral("O emitente %1 %2 não é o da chave de acesso (%3): o arquivo não foi importado.")
            .arg(n.Do, n.Nome, motivo);
    if (const QString origem =
            ConfereOrigem(xml, assinatura, emitente, chave, CaminhoDoProtocolo(l, tipo), n.TagChave,
                          &assinatura.DigestValue, tipo);
        !origem.isEmpty())
        return QStringLiteral("A assinatura %1 %2 não é do emitente (%3): o arquivo não foi importado.")
            .arg(n.Do, n.Nome, origem);
    return QString();
}

QString DigestDoDocumento(const QString& xml)
{
    // O digest da assinatura conferida do documento onde o leitor o lê (a
    // raiz, ou o documento logo abaixo do invólucro), não o de um texto
    // qualquer com esse nome nem o do protocolo que a SEFAZ junta.
    const TLeitura l = Le(xml);
    if (!l.Ok) return QString();
    for (const TTipoProprio tipo : {TTipoProprio::NFe, TTipoProprio::CTe, TTipoProprio::MDFe}) {
        const TTipoArquivoDFe arquivo = TipoDoArquivo(tipo);
        if (!FormaDoInvolucro(arquivo, l.Raiz) && !FormaDoDocumento(arquivo, l.Raiz)) continue;
        const TAssinaturaConferida assinatura = Conferida(xml, CaminhoDoDocumento(l, tipo));
        return assinatura.Valida ? assinatura.DigestValue : QString();
    }
    return QString();
}

QString EmitenteDoDocumento(const QString& xml, TTipoProprio tipo)
{
    const TLeitura l = Le(xml);
    if (!l.Ok) return QString();
    return EmitenteEm(l, CaminhoDoDocumento(l, tipo) + QStringLiteral("/emit")).Documento();
}

TEventoConferido ConfereEventoProprio(const QString& xml, const TDocumentoProprio& doc, TEventoProprio evento)
{
    const TNomes n = NomesDo(doc.Tipo, doc.Chave);
    const TLeitura l = Le(xml);
    if (!l.Ok) return Recusa(QStringLiteral("não é um XML legível"));
    if (const QString leitura = MotivoDaLeitura(xml); !leitura.isEmpty()) return Recusa(leitura);
    if (l.Raiz == n.ProcEvento) return ConfereEvento(xml, l, n, doc, evento);
    if (FormaDoInvolucro(TipoDoArquivo(doc.Tipo), l.Raiz)) return ConfereProcessado(xml, l, n, doc, evento);
    return Recusa(QStringLiteral("não é um evento de %1 processado pela SEFAZ (o arquivo começa com <%2>)")
                      .arg(n.Nome, l.Raiz));
}

TEventoConferido ConfereArquivoEventoProprio(const QString& arquivo, const TDocumentoProprio& doc,
                                             TEventoProprio evento)
{
    QString texto;
    try {
        texto = LerArquivoXmlDFe(arquivo);
    } catch (const std::exception& e) {
        return Recusa(QStringLiteral("não pôde ser lido (%1)").arg(QString::fromUtf8(e.what())));
    }
    return ConfereEventoProprio(texto, doc, evento);
}

QString MensagemArquivoRecusado(const QString& arquivo, const TEventoConferido& conferido)
{
    return QStringLiteral("O arquivo \"%1\" foi deixado de lado: %2.").arg(QFileInfo(arquivo).fileName(), conferido.Motivo);
}

} // namespace documento
