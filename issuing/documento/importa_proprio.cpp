#include "issuing/documento/importa_proprio.h"

#include "data/QuorConfigPapel.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormaDistribuida.h"
#include "fiscal/engine/DoxDFeFormaOficial.h"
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
#include <libxml/tree.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>
#include "data/QuorConfigFiscal.h"

namespace {

// A pasta de schemas das configurações (vazia sem o Config: a do programa).
QString SchemasDasConfiguracoes()
{
    const auto fiscal = PapelDoConfig<IConfigFiscal>();
    return fiscal ? fiscal->GetNFLocalSchemas() : QString();
}

} // namespace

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

TTipoArquivoDFe TipoDoArquivo(TTipoProprio tipo)
{
    switch (tipo) {
    case TTipoProprio::CTe: return TTipoArquivoDFe::CTe;
    case TTipoProprio::MDFe: return TTipoArquivoDFe::MDFe;
    case TTipoProprio::NFe: break;
    }
    return TTipoArquivoDFe::NFe;
}

// --- a árvore do arquivo
//
// O arquivo é lido uma vez, numa árvore da libxml2; a assinatura é conferida
// nela, e tudo o que vale (o documento, o emitente, a resposta da SEFAZ) é
// lido dela, cada elemento no seu lugar e no namespace do tipo. Um nome
// repetido onde se espera um elemento só recusa o arquivo: não há "o
// primeiro" a escolher.

struct TLiberaArvore {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using TArvore = std::unique_ptr<xmlDoc, TLiberaArvore>;

QString NomeLocal(const xmlNode* n)
{
    return n ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

QString NamespaceDe(const xmlNode* n)
{
    return n && n->ns && n->ns->href ? QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) : QString();
}

// Os filhos elementos com o nome local dado, em qualquer namespace.
std::vector<xmlNode*> FilhosChamados(const xmlNode* pai, const QString& nome)
{
    std::vector<xmlNode*> r;
    if (!pai) return r;
    for (xmlNode* n = pai->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && NomeLocal(n) == nome) r.push_back(n);
    return r;
}

// Lê da árvore guardando o primeiro motivo de recusa.
struct TLeitor {
    QString Namespace; // o do tipo
    QString Erro;

    // O único filho com o nome, no namespace do tipo; nullptr quando não há
    // (ou quando está em outro namespace ou repetido, com o motivo).
    xmlNode* Filho(const xmlNode* pai, const QString& nome)
    {
        const std::vector<xmlNode*> achados = FilhosChamados(pai, nome);
        if (achados.empty()) return nullptr;
        if (achados.size() > 1) {
            Falha(QStringLiteral("o arquivo traz %1 elementos <%2> em <%3>, onde só cabe um")
                      .arg(achados.size())
                      .arg(nome, NomeLocal(pai)));
            return nullptr;
        }
        if (!NoNamespace(achados.front())) return nullptr;
        return achados.front();
    }
    // O texto do único filho com o nome (vazio sem ele).
    QString Texto(const xmlNode* pai, const QString& nome)
    {
        const xmlNode* n = Filho(pai, nome);
        if (!n) return QString();
        xmlChar* c = xmlNodeGetContent(n);
        const QString r = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)).trimmed() : QString();
        if (c) xmlFree(c);
        return r;
    }
    bool NoNamespace(const xmlNode* n)
    {
        if (NamespaceDe(n) == Namespace) return true;
        Falha(QStringLiteral("o elemento <%1> está no namespace \"%2\", e não no do documento fiscal (\"%3\")")
                  .arg(NomeLocal(n), NamespaceDe(n), Namespace));
        return false;
    }
    void Falha(const QString& motivo)
    {
        if (Erro.isEmpty()) Erro = motivo;
    }
};

QString Atributo(const xmlNode* n, const char* nome)
{
    if (!n) return QString();
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(nome));
    const QString r = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed() : QString();
    if (v) xmlFree(v);
    return r;
}

// O caminho de nomes locais da raiz até o elemento (como a conferência da
// assinatura o procura).
QString CaminhoAte(const xmlNode* n)
{
    QStringList passos;
    for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) passos.prepend(NomeLocal(n));
    return passos.join(QLatin1Char('/'));
}

// A conferência da assinatura do elemento na árvore: o digest e o
// certificado que ela dá são os da assinatura conferida, e ela vale só quando
// o elemento conferido é o que a importação lê.
TAssinaturaConferida Conferida(xmlDoc* arvore, const xmlNode* elemento)
{
    TAssinaturaConferida r;
    if (!elemento) {
        r.Erro = QStringLiteral("o elemento assinado não está no arquivo");
        return r;
    }
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        auto* xs = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass());
        if (!xs) {
            r.Erro = QStringLiteral("a assinatura não pôde ser conferida");
            return r;
        }
        r = xs->ConferirAssinaturaNaArvore(arvore, CaminhoAte(elemento));
        if (r.Valida && r.Elemento != elemento) {
            r = TAssinaturaConferida();
            r.Erro = QStringLiteral("a assinatura conferida não é a do elemento lido");
        }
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

// O emitente nos filhos CNPJ e CPF do elemento.
TEmitente EmitenteEm(TLeitor& l, const xmlNode* no)
{
    return {SoDigitos(l.Texto(no, QStringLiteral("CNPJ"))), SoDigitos(l.Texto(no, QStringLiteral("CPF")))};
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

// A resposta da SEFAZ que o arquivo traz ao lado do documento ou do evento:
// o protocolo (infProt) ou a resposta ao evento (infEvento), o único no
// lugar em que o schema o põe, no namespace do tipo.
struct TResposta {
    xmlNode* Inf = nullptr;      // infProt, infEvento
    bool Assinada = false;       // traz uma Signature ao lado do Inf
    QString Chave, DigVal, xMotivo, nProt, Registro, tpEvento;
    int cStat = 0;
};

TResposta LeResposta(TLeitor& l, const xmlNode* resposta, const QString& tagChave, const QString& tagRegistro)
{
    TResposta r;
    r.Inf = l.Filho(resposta, resposta && NomeLocal(resposta).startsWith(QLatin1String("prot")) ? QStringLiteral("infProt")
                                                                                                  : QStringLiteral("infEvento"));
    if (!r.Inf) return r;
    r.Assinada = !FilhosChamados(resposta, QStringLiteral("Signature")).empty();
    r.Chave = SoDigitos(l.Texto(r.Inf, tagChave));
    r.DigVal = l.Texto(r.Inf, QStringLiteral("digVal"));
    r.cStat = Inteiro(l.Texto(r.Inf, QStringLiteral("cStat")));
    r.xMotivo = l.Texto(r.Inf, QStringLiteral("xMotivo"));
    r.nProt = l.Texto(r.Inf, QStringLiteral("nProt"));
    r.Registro = l.Texto(r.Inf, tagRegistro);
    r.tpEvento = l.Texto(r.Inf, QStringLiteral("tpEvento"));
    return r;
}

// Vazio quando a resposta é a deste documento: a chave e, no protocolo, o
// digVal igual ao DigestValue da assinatura conferida do documento; senão, o
// motivo. Sem digest (nullptr) é a resposta a um evento, que não traz o
// digest dele.
QString ConfereLigacao(const TResposta& r, const QString& chave, const QString* digest)
{
    if (r.Chave != chave)
        return QStringLiteral("a resposta da SEFAZ é de outro documento (chave %1)")
            .arg(r.Chave.isEmpty() ? QStringLiteral("em branco") : r.Chave);
    if (digest) {
        if (digest->isEmpty())
            return QStringLiteral("a assinatura do documento não traz o DigestValue a que a resposta da SEFAZ se liga");
        if (r.DigVal != *digest)
            return QStringLiteral("a resposta da SEFAZ é de outra versão assinada do documento (digVal %1)")
                .arg(r.DigVal.isEmpty() ? QStringLiteral("em branco") : r.DigVal);
    }
    return QString();
}

// Vazio quando a assinatura que a resposta traz confere e é de uma
// autorizadora do tipo; senão, o motivo.
QString ConfereAssinaturaDaResposta(xmlDoc* arvore, const TResposta& r, TTipoProprio tipo)
{
    const TAssinaturaConferida resposta = Conferida(arvore, r.Inf);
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

// O que a resposta prova. A resposta que vem no arquivo precisa ser a deste
// documento, assinada ou não; a assinada precisa conferir e ser de uma
// autorizadora. Só a assinada que confere prova a situação (Confirmada); a
// sem assinatura é o que o arquivo diz, e a consulta à SEFAZ a confirma.
// Quem assinou o documento (ou o evento) precisa ser o emitente, ou a
// resposta assinada de uma autorizadora precisa vir junto.
struct TOrigem {
    QString Motivo;          // vazio: vale
    bool PeloEmitente = false;
    bool Confirmada = false;
};

TOrigem ConfereOrigem(xmlDoc* arvore, const TAssinaturaConferida& assinatura, const TEmitente& emitente,
                      const QString& chave, const TResposta* resposta, const QString* digest, TTipoProprio tipo)
{
    TOrigem o;
    const QString assinante = ConfereAssinante(assinatura.Certificado, emitente);
    o.PeloEmitente = assinante.isEmpty();
    QString sefaz;
    if (!resposta || !resposta->Inf || !resposta->Assinada)
        sefaz = QStringLiteral("a resposta da SEFAZ no arquivo não vem assinada");
    if (resposta && resposta->Inf) {
        const QString ligacao = ConfereLigacao(*resposta, chave, digest);
        if (!ligacao.isEmpty()) {
            // a resposta que não é a deste documento não vale nem como o que o arquivo diz
            if (o.PeloEmitente) {
                o.Motivo = ligacao;
                return o;
            }
            if (sefaz.isEmpty()) sefaz = ligacao;
        }
        if (sefaz.isEmpty()) sefaz = ConfereAssinaturaDaResposta(arvore, *resposta, tipo);
        if (o.PeloEmitente && resposta->Assinada && !sefaz.isEmpty()) {
            o.Motivo = sefaz;
            return o;
        }
    }
    o.Confirmada = sefaz.isEmpty();
    if (!o.PeloEmitente && !o.Confirmada) o.Motivo = QStringLiteral("%1; e %2").arg(assinante, sefaz);
    return o;
}

TEventoConferido Recusa(const QString& motivo)
{
    TEventoConferido c;
    c.Motivo = motivo;
    return c;
}

// A raiz do arquivo e a forma dele: o invólucro processado do tipo ou o
// documento sozinho; nullptr (com o motivo) quando a raiz não é nenhum dos dois.
struct TDocumentoNaArvore {
    const TFormaDFe* Forma = nullptr;
    xmlNode* Raiz = nullptr;      // o invólucro (ou o documento sozinho)
    xmlNode* Documento = nullptr; // NFe, CTe, CTeOS, MDFe...
    xmlNode* Inf = nullptr;       // infNFe, infCte, infMDFe
    xmlNode* Protocolo = nullptr; // protNFe, protCTe, protMDFe; nullptr sem ele
};

TDocumentoNaArvore DocumentoNaArvore(TLeitor& l, xmlDoc* arvore, TTipoProprio tipo, const QString& nome)
{
    TDocumentoNaArvore d;
    d.Raiz = xmlDocGetRootElement(arvore);
    const QString raiz = NomeLocal(d.Raiz);
    const TTipoArquivoDFe arquivo = TipoDoArquivo(tipo);
    if ((d.Forma = FormaDoInvolucro(arquivo, raiz))) {
        if (!l.NoNamespace(d.Raiz)) return d;
        d.Documento = l.Filho(d.Raiz, d.Forma->Documento);
        const std::vector<xmlNode*> protocolos = FilhosChamados(d.Raiz, d.Forma->Protocolo);
        if (protocolos.size() > 1) {
            l.Falha(QStringLiteral("o arquivo traz %1 respostas <%2> da SEFAZ, e o documento processado traz uma só")
                        .arg(protocolos.size())
                        .arg(d.Forma->Protocolo));
            return d;
        }
        if (!protocolos.empty()) {
            // o protocolo vem depois do documento, no namespace do tipo
            bool depois = false;
            for (const xmlNode* n = d.Documento; n && !depois; n = n->next) depois = n == protocolos.front();
            if (!l.NoNamespace(protocolos.front())) return d;
            if (!depois) {
                l.Falha(QStringLiteral("a resposta <%1> da SEFAZ não está depois do documento").arg(d.Forma->Protocolo));
                return d;
            }
            d.Protocolo = protocolos.front();
        }
    } else if ((d.Forma = FormaDoDocumento(arquivo, raiz))) {
        if (!l.NoNamespace(d.Raiz)) return d;
        d.Documento = d.Raiz;
    } else {
        const TFormaDFe& oficial = FormasDFe(arquivo).front();
        l.Falha(QStringLiteral("o arquivo começa com <%1>, que não é %2 (<%3>) nem o documento processado (<%4>)")
                    .arg(raiz, nome, oficial.Documento, oficial.Involucro));
        return d;
    }
    if (!d.Documento) {
        l.Falha(QStringLiteral("o arquivo não traz o documento <%1>").arg(d.Forma->Documento));
        return d;
    }
    d.Inf = l.Filho(d.Documento, d.Forma->Inf);
    if (!d.Inf) l.Falha(QStringLiteral("o arquivo não traz o elemento <%1> do documento").arg(d.Forma->Inf));
    return d;
}

// A árvore do texto lida uma vez; nullptr com o motivo.
TArvore LeArvore(const QString& xml, QString& motivo)
{
    if (const QString leitura = MotivoDaLeitura(xml); !leitura.isEmpty()) {
        motivo = leitura;
        return nullptr;
    }
    QString erro;
    TArvore arvore(LerXmlDeFora(xml, erro));
    if (!arvore || !xmlDocGetRootElement(arvore.get()))
        motivo = QStringLiteral("o arquivo não pôde ser lido como XML (%1)").arg(erro);
    return arvore;
}

TEventoConferido ConfereEvento(xmlDoc* arvore, const QString& xml, const TNomes& n, const TDocumentoProprio& doc,
                               TEventoProprio evento)
{
    TLeitor l{NamespaceDFe(TipoDoArquivo(doc.Tipo)), {}};
    xmlNode* raiz = xmlDocGetRootElement(arvore);
    const std::vector<xmlNode*> respostas = FilhosChamados(raiz, n.RetEvento);
    if (respostas.size() > 1)
        return Recusa(QStringLiteral("o arquivo traz %1 respostas <%2> da SEFAZ, e o evento processado traz uma só")
                          .arg(respostas.size())
                          .arg(n.RetEvento));
    xmlNode* infEvento = nullptr;
    if (l.NoNamespace(raiz)) infEvento = l.Filho(l.Filho(raiz, n.Evento), QStringLiteral("infEvento"));
    xmlNode* retEvento = l.Erro.isEmpty() ? l.Filho(raiz, n.RetEvento) : nullptr;
    if (!l.Erro.isEmpty()) return Recusa(l.Erro);
    const QString chave = SoDigitos(l.Texto(infEvento, n.TagChave));
    if (chave != doc.Chave)
        return Recusa(QStringLiteral("o evento é de outro documento (chave %1)")
                          .arg(chave.isEmpty() ? QStringLiteral("em branco") : chave));
    const QString tipo = l.Texto(infEvento, QStringLiteral("tpEvento"));
    if (!EventoEsperado(Inteiro(tipo), doc.Tipo, evento))
        return Recusa(QStringLiteral("o evento %1 não é de %2 (%3)")
                          .arg(tipo.isEmpty() ? QStringLiteral("sem tipo") : tipo, NomeDoEvento(evento),
                               CodigosDoEvento(doc.Tipo, evento)));
    const TResposta r = LeResposta(l, retEvento, n.TagChave, QStringLiteral("dhRegEvento"));
    if (!l.Erro.isEmpty()) return Recusa(l.Erro);
    if (!r.Inf || r.cStat == 0) return Recusa(QStringLiteral("o evento não traz a resposta da SEFAZ"));
    TEventoConferido c;
    c.cStat = r.cStat;
    c.xMotivo = r.xMotivo;
    if (!CstatEventoRegistrado(c.cStat, doc.Tipo, evento))
        return Recusa(QStringLiteral("a SEFAZ não registrou o evento (%1)").arg(Situacao(c.cStat, c.xMotivo)));
    if (r.Chave != doc.Chave)
        return Recusa(QStringLiteral("a resposta da SEFAZ é de outro documento (chave %1)")
                          .arg(r.Chave.isEmpty() ? QStringLiteral("em branco") : r.Chave));
    if (!r.tpEvento.isEmpty() && Inteiro(r.tpEvento) != Inteiro(tipo))
        return Recusa(QStringLiteral("a resposta da SEFAZ é de outro evento (%1)").arg(r.tpEvento));
    const TAssinaturaConferida assinatura = Conferida(arvore, infEvento);
    if (!assinatura.Valida)
        return Recusa(QStringLiteral("a assinatura do evento não confere (%1)").arg(assinatura.Erro));
    // O autor do evento é o emitente do documento: o da chave, e quem assinou.
    const TEmitente autor = EmitenteEm(l, infEvento);
    if (!l.Erro.isEmpty()) return Recusa(l.Erro);
    if (const QString emitente = ConfereEmitenteDaChave(autor, doc.Chave); !emitente.isEmpty())
        return Recusa(QStringLiteral("o evento não é do emitente (%1)").arg(emitente));
    if (!doc.Emitente.isEmpty() && autor.Documento() != doc.Emitente)
        return Recusa(QStringLiteral("o evento não é do emitente (o autor do evento é o %1, e o emitente do "
                                     "documento é o %2)")
                          .arg(Descricao(autor.Documento()), Descricao(doc.Emitente)));
    const TOrigem origem = ConfereOrigem(arvore, assinatura, autor, doc.Chave, &r, nullptr, doc.Tipo);
    if (!origem.Motivo.isEmpty()) {
        if (origem.PeloEmitente) return Recusa(QStringLiteral("a resposta da SEFAZ não vale para o evento (%1)").arg(origem.Motivo));
        return Recusa(QStringLiteral("o evento não foi assinado pelo emitente (%1)").arg(origem.Motivo));
    }
    c.Confirmado = origem.Confirmada;
    c.nProt = r.nProt;
    c.Registro = QDateTime::fromString(r.Registro, Qt::ISODate);
    c.XML = xml;
    c.Aceito = true;
    return c;
}

TEventoConferido ConfereProcessado(xmlDoc* arvore, const QString& xml, const TNomes& n, const TDocumentoProprio& doc,
                                   TEventoProprio evento)
{
    if (evento != TEventoProprio::Cancelamento)
        return Recusa(QStringLiteral("o arquivo é %1 próprio %2, não o evento de %3")
                          .arg(n.Do == QLatin1String("da") ? QStringLiteral("a") : QStringLiteral("o"), n.Nome,
                               NomeDoEvento(evento)));
    const TDocumentoConferido d = ConfereDocumentoNaArvore(arvore, doc.Tipo);
    if (d.Chave != doc.Chave && !d.Chave.isEmpty())
        return Recusa(QStringLiteral("o arquivo é de outro documento (chave %1)").arg(d.Chave));
    if (!d.Motivo.isEmpty()) return Recusa(d.Motivo);
    TEventoConferido c;
    c.cStat = d.cStat;
    c.xMotivo = d.xMotivo;
    if (!CstatDocumentoCancelado(c.cStat)) {
        if (c.cStat == 0) return Recusa(QStringLiteral("o arquivo não traz o protocolo do cancelamento"));
        return Recusa(QStringLiteral("o protocolo do arquivo não é de cancelamento (%1)").arg(Situacao(c.cStat, c.xMotivo)));
    }
    if (!doc.Emitente.isEmpty() && d.Emitente != doc.Emitente)
        return Recusa(QStringLiteral("o documento é de outro emitente (%1, não o %2)")
                          .arg(Descricao(d.Emitente), Descricao(doc.Emitente)));
    if (!doc.Digest.isEmpty() && d.Digest != doc.Digest)
        return Recusa(QStringLiteral("é outra versão assinada %1 %2, não a autorizada").arg(n.Deste, n.Nome));
    c.Confirmado = d.Confirmado;
    c.nProt = d.nProt;
    c.Registro = d.Registro;
    c.XML = xml;
    c.Aceito = true;
    return c;
}

} // namespace

QString ConfereAssinaturaXML(const QString& xml, const QString& infElement)
{
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        auto* xs = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass());
        if (!xs) return QStringLiteral("a assinatura não pôde ser conferida");
        const TAssinaturaConferida assinatura = xs->ConferirAssinatura(xml, infElement);
        if (assinatura.Valida) return QString();
        return assinatura.Erro.isEmpty() ? QStringLiteral("o valor da assinatura não confere") : assinatura.Erro;
    } catch (const std::exception& e) {
        const QString erro = QString::fromUtf8(e.what());
        return erro.isEmpty() ? QStringLiteral("a assinatura não pôde ser conferida") : erro;
    }
}

TDocumentoConferido ConfereDocumentoImportado(const QString& xml, TTipoProprio tipo)
{
    QString leitura;
    const TArvore arvore = LeArvore(xml, leitura);
    if (!arvore) {
        TDocumentoConferido c;
        c.Motivo = leitura;
        c.Mensagem = QStringLiteral("O arquivo não foi importado: %1.").arg(leitura);
        return c;
    }
    TDocumentoConferido c = ConfereDocumentoNaArvore(arvore.get(), tipo);
    c.Inf = nullptr; // a árvore some aqui
    return c;
}

TDocumentoConferido ConfereDocumentoNaArvore(_xmlDoc* arvoreLida, TTipoProprio tipo)
{
    TDocumentoConferido c;
    auto recusa = [&c](const QString& motivo, const QString& mensagem) {
        c.Motivo = motivo;
        c.Mensagem = mensagem;
        c.Inf = nullptr;
        return c;
    };
    struct TSoLeitura {
        xmlDoc* d;
        xmlDoc* get() const { return d; }
    } arvore{arvoreLida};
    TLeitor l{NamespaceDFe(TipoDoArquivo(tipo)), {}};
    const TDocumentoNaArvore d = DocumentoNaArvore(l, arvore.get(), tipo, NomesDo(tipo).Nome);
    if (!l.Erro.isEmpty()) return recusa(l.Erro, QStringLiteral("O arquivo não foi importado: %1.").arg(l.Erro));
    // A chave pelo Id do elemento lido (diz também se é NF-e ou NFC-e); é
    // dele a assinatura conferida.
    c.Chave = SoDigitos(Atributo(d.Inf, "Id"));
    const TNomes n = NomesDo(tipo, c.Chave);
    const TAssinaturaConferida assinatura = Conferida(arvore.get(), d.Inf);
    if (!assinatura.Valida)
        return recusa(QStringLiteral("a assinatura do documento não confere (%1)").arg(assinatura.Erro),
                      QStringLiteral("A assinatura %1 %2 não confere (%3): o arquivo não é o documento assinado que "
                                     "foi à SEFAZ e não foi importado.")
                          .arg(n.Do, n.Nome, assinatura.Erro));
    c.Digest = assinatura.DigestValue;
    c.Inf = d.Inf;
    // Quem emitiu é o que o documento diz (o mesmo elemento que a importação
    // lê), e é ele que tem de estar na chave e ter assinado.
    const TEmitente emitente = EmitenteEm(l, l.Filho(d.Inf, QStringLiteral("emit")));
    if (!l.Erro.isEmpty()) return recusa(l.Erro, QStringLiteral("O arquivo não foi importado: %1.").arg(l.Erro));
    c.Emitente = emitente.Documento();
    if (const QString motivo = ConfereEmitenteDaChave(emitente, c.Chave); !motivo.isEmpty())
        return recusa(QStringLiteral("o documento não é do emitente da chave (%1)").arg(motivo),
                      QStringLiteral("O emitente %1 %2 não é o da chave de acesso (%3): o arquivo não foi importado.")
                          .arg(n.Do, n.Nome, motivo));
    const TResposta r = d.Protocolo ? LeResposta(l, d.Protocolo, n.TagChave, QStringLiteral("dhRecbto")) : TResposta();
    if (!l.Erro.isEmpty()) return recusa(l.Erro, QStringLiteral("O arquivo não foi importado: %1.").arg(l.Erro));
    const TOrigem origem = ConfereOrigem(arvore.get(), assinatura, emitente, c.Chave, d.Protocolo ? &r : nullptr,
                                         &assinatura.DigestValue, tipo);
    if (!origem.Motivo.isEmpty()) {
        if (origem.PeloEmitente)
            return recusa(QStringLiteral("a resposta da SEFAZ não vale para o documento (%1)").arg(origem.Motivo),
                          QStringLiteral("A resposta da SEFAZ no arquivo não vale para %1 %2 (%3): o arquivo não foi "
                                         "importado.")
                              .arg(n.Do == QLatin1String("da") ? QStringLiteral("a") : QStringLiteral("o"), n.Nome,
                                   origem.Motivo));
        return recusa(QStringLiteral("o documento não foi assinado pelo emitente (%1)").arg(origem.Motivo),
                      QStringLiteral("A assinatura %1 %2 não é do emitente (%3): o arquivo não foi importado.")
                          .arg(n.Do, n.Nome, origem.Motivo));
    }
    c.Confirmado = r.Inf && origem.Confirmada;
    c.cStat = r.cStat;
    c.xMotivo = r.xMotivo;
    c.nProt = r.nProt;
    c.Registro = QDateTime::fromString(r.Registro, Qt::ISODate);
    return c;
}

namespace {

// A situação da nota pelo cStat do protocolo: 1 autorizada, 2 denegada, 3 cancelada.
int SituacaoDoProtocolo(int cStat)
{
    if (cStat == 100 || cStat == 150) return 1;
    if (cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303) return 2;
    if (CstatDocumentoCancelado(cStat)) return 3;
    return 0;
}

QDateTime DataHora(const QString& texto)
{
    return QDateTime::fromString(texto, Qt::ISODate);
}

// O resumo da nota ou do evento: os filhos da raiz.
void LeResumo(TLeitor& l, const xmlNode* raiz, bool evento, TDistribuidoConferido& c)
{
    c.Tipo = evento ? 3 : 1;
    c.Chave = SoDigitos(l.Texto(raiz, QStringLiteral("chNFe")));
    c.Documento = EmitenteEm(l, raiz).Documento();
    c.nProt = l.Texto(raiz, QStringLiteral("nProt"));
    if (evento) {
        c.Data = DataHora(l.Texto(raiz, QStringLiteral("dhEvento")));
        c.tpEvento = Inteiro(l.Texto(raiz, QStringLiteral("tpEvento")));
        c.nSeqEvento = Inteiro(l.Texto(raiz, QStringLiteral("nSeqEvento")));
        c.xEvento = l.Texto(raiz, QStringLiteral("xEvento"));
        return;
    }
    c.Nome = l.Texto(raiz, QStringLiteral("xNome"));
    c.IE = l.Texto(raiz, QStringLiteral("IE"));
    c.Data = DataHora(l.Texto(raiz, QStringLiteral("dhEmi")));
    c.tpNF = Inteiro(l.Texto(raiz, QStringLiteral("tpNF")));
    c.vNF = l.Texto(raiz, QStringLiteral("vNF"));
    // cSitNFe: 1 autorizada, 2 denegada, 3 cancelada
    c.Situacao = Inteiro(l.Texto(raiz, QStringLiteral("cSitNFe")));
}

// O evento processado: a assinatura do evento (o elemento que se lê) é do
// autor, ou a resposta assinada de uma autorizadora vem junto.
void LeEventoDistribuido(TLeitor& l, xmlDoc* arvore, const xmlNode* raiz, TDistribuidoConferido& c)
{
    c.Tipo = 4;
    const std::vector<xmlNode*> respostas = FilhosChamados(raiz, QStringLiteral("retEvento"));
    if (respostas.size() > 1) {
        l.Falha(QStringLiteral("o arquivo traz %1 respostas <retEvento> da SEFAZ, e o evento processado traz uma só")
                    .arg(respostas.size()));
        return;
    }
    xmlNode* infEvento = l.Filho(l.Filho(raiz, QStringLiteral("evento")), QStringLiteral("infEvento"));
    const TResposta r = LeResposta(l, l.Filho(raiz, QStringLiteral("retEvento")), QStringLiteral("chNFe"),
                                   QStringLiteral("dhRegEvento"));
    if (!l.Erro.isEmpty()) return;
    c.Chave = SoDigitos(l.Texto(infEvento, QStringLiteral("chNFe")));
    const TEmitente autor = EmitenteEm(l, infEvento);
    c.Documento = autor.Documento();
    c.Data = DataHora(l.Texto(infEvento, QStringLiteral("dhEvento")));
    c.tpEvento = Inteiro(l.Texto(infEvento, QStringLiteral("tpEvento")));
    c.nSeqEvento = Inteiro(l.Texto(infEvento, QStringLiteral("nSeqEvento")));
    c.xEvento = l.Texto(l.Filho(infEvento, QStringLiteral("detEvento")), QStringLiteral("descEvento"));
    c.nProt = r.nProt;
    if (!l.Erro.isEmpty()) return;
    const TAssinaturaConferida assinatura = Conferida(arvore, infEvento);
    if (!assinatura.Valida) {
        l.Falha(QStringLiteral("a assinatura do evento não confere (%1)").arg(assinatura.Erro));
        return;
    }
    const TOrigem origem = ConfereOrigem(arvore, assinatura, autor, c.Chave, r.Inf ? &r : nullptr, nullptr,
                                         TTipoProprio::NFe);
    if (!origem.Motivo.isEmpty())
        l.Falha(origem.PeloEmitente
                    ? QStringLiteral("a resposta da SEFAZ não vale para o evento (%1)").arg(origem.Motivo)
                    : QStringLiteral("o evento não foi assinado pelo autor (%1)").arg(origem.Motivo));
}

} // namespace

TDistribuidoConferido ConfereDistribuido(const QString& xml)
{
    TDistribuidoConferido c;
    QString motivo;
    const TArvoreDeFora arvore = LeArquivoDeFora(xml, motivo);
    if (!arvore) {
        c.Motivo = motivo;
        return c;
    }
    if (const QString forma =
            ConfereFormaDistribuidaDaArvore(arvore.get(), SchemasDasConfiguracoes());
        !forma.isEmpty()) {
        c.Motivo = forma;
        return c;
    }
    TLeitor l{NamespaceDFe(TTipoArquivoDFe::NFe), {}};
    xmlNode* raiz = xmlDocGetRootElement(arvore.get());
    const QString nome = NomeLocal(raiz);
    if (nome == QLatin1String("resNFe") || nome == QLatin1String("resEvento")) {
        LeResumo(l, raiz, nome == QLatin1String("resEvento"), c);
    } else if (nome == QLatin1String("procEventoNFe")) {
        LeEventoDistribuido(l, arvore.get(), raiz, c);
    } else {
        // a nota processada: a assinatura do emitente e a resposta ligada a ela
        const TDocumentoConferido d = ConfereDocumentoNaArvore(arvore.get(), TTipoProprio::NFe);
        if (!d.Motivo.isEmpty()) {
            c.Motivo = d.Motivo;
            return c;
        }
        c.Tipo = 2;
        c.Chave = d.Chave;
        c.Documento = d.Emitente;
        c.nProt = d.nProt;
        c.Situacao = SituacaoDoProtocolo(d.cStat);
        const xmlNode* ide = l.Filho(d.Inf, QStringLiteral("ide"));
        const xmlNode* emitente = l.Filho(d.Inf, QStringLiteral("emit"));
        c.Data = DataHora(l.Texto(ide, QStringLiteral("dhEmi")));
        c.tpNF = Inteiro(l.Texto(ide, QStringLiteral("tpNF")));
        c.Nome = l.Texto(emitente, QStringLiteral("xNome"));
        c.IE = l.Texto(emitente, QStringLiteral("IE"));
        c.vNF = l.Texto(l.Filho(l.Filho(d.Inf, QStringLiteral("total")), QStringLiteral("ICMSTot")), QStringLiteral("vNF"));
    }
    // Só o emitente cancela a nota dele: o cancelamento (ou a substituição)
    // de outro autor não é aceito, ainda que a assinatura seja a desse autor.
    if (l.Erro.isEmpty() && (c.Tipo == 3 || c.Tipo == 4) && (c.tpEvento == 110111 || c.tpEvento == 110112)) {
        const QString naChave = c.Chave.mid(6, 14);
        if (c.Documento.isEmpty() || c.Documento.rightJustified(14, QLatin1Char('0')) != naChave)
            l.Falha(QStringLiteral("o cancelamento não é do emitente da nota (o autor é o %1, e a chave é do emitente %2)")
                        .arg(c.Documento.isEmpty() ? QStringLiteral("em branco") : Descricao(c.Documento),
                             naChave.isEmpty() ? QStringLiteral("em branco") : naChave));
    }
    if (!l.Erro.isEmpty()) {
        c = TDistribuidoConferido();
        c.Motivo = l.Erro;
    }
    return c;
}

QString ConfereDocumentoProprio(const QString& xml, TTipoProprio tipo)
{
    return ConfereDocumentoImportado(xml, tipo).Mensagem;
}

QString DigestDoDocumento(const QString& xml)
{
    // O digest da assinatura conferida do documento onde o leitor o lê (a
    // raiz, ou o documento logo abaixo do invólucro), não o de um texto
    // qualquer com esse nome nem o do protocolo que a SEFAZ junta.
    QString motivo;
    const TArvore arvore = LeArvore(xml, motivo);
    if (!arvore) return QString();
    for (const TTipoProprio tipo : {TTipoProprio::NFe, TTipoProprio::CTe, TTipoProprio::MDFe}) {
        TLeitor l{NamespaceDFe(TipoDoArquivo(tipo)), {}};
        const TDocumentoNaArvore d = DocumentoNaArvore(l, arvore.get(), tipo, QString());
        if (!d.Forma) continue;
        if (!l.Erro.isEmpty()) return QString();
        const TAssinaturaConferida assinatura = Conferida(arvore.get(), d.Inf);
        return assinatura.Valida ? assinatura.DigestValue : QString();
    }
    return QString();
}

QString EmitenteDoDocumento(const QString& xml, TTipoProprio tipo)
{
    QString motivo;
    const TArvore arvore = LeArvore(xml, motivo);
    return arvore ? EmitenteNaArvore(arvore.get(), tipo) : QString();
}

QString EmitenteNaArvore(_xmlDoc* arvore, TTipoProprio tipo)
{
    if (!arvore) return QString();
    TLeitor l{NamespaceDFe(TipoDoArquivo(tipo)), {}};
    const TDocumentoNaArvore d = DocumentoNaArvore(l, arvore, tipo, QString());
    if (!l.Erro.isEmpty()) return QString();
    const TEmitente e = EmitenteEm(l, l.Filho(d.Inf, QStringLiteral("emit")));
    return l.Erro.isEmpty() ? e.Documento() : QString();
}

TEventoConferido ConfereEventoProprio(const QString& xml, const TDocumentoProprio& doc, TEventoProprio evento)
{
    QString motivo;
    const TArvore arvore = LeArvore(xml, motivo);
    // O cancelamento que não se lê fica de lado com o motivo de sempre; o que
    // passa do tamanho diz o limite.
    if (!arvore)
        return Recusa(motivo.contains(QLatin1String("passa do limite")) ? motivo
                                                                        : QStringLiteral("não é um XML legível"));
    return ConfereEventoNaArvore(arvore.get(), xml, doc, evento);
}

TEventoConferido ConfereEventoNaArvore(_xmlDoc* arvore, const QString& xml, const TDocumentoProprio& doc,
                                       TEventoProprio evento)
{
    const TNomes n = NomesDo(doc.Tipo, doc.Chave);
    const QString raiz = NomeLocal(xmlDocGetRootElement(arvore));
    if (raiz == n.ProcEvento) return ConfereEvento(arvore, xml, n, doc, evento);
    if (FormaDoInvolucro(TipoDoArquivo(doc.Tipo), raiz)) return ConfereProcessado(arvore, xml, n, doc, evento);
    return Recusa(QStringLiteral("não é um evento de %1 processado pela SEFAZ (o arquivo começa com <%2>)")
                      .arg(n.Nome, raiz));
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
    // lido uma vez; a forma oficial antes de qualquer leitura, e a
    // conferência na mesma árvore
    QString motivo;
    const TArvoreDeFora arvore = LeArquivoDeFora(texto, motivo);
    if (!arvore) return Recusa(motivo);
    if (const QString forma = ConfereFormaOficialDaArvore(arvore.get(), TipoDoArquivo(doc.Tipo),
                                                                   SchemasDasConfiguracoes()); !forma.isEmpty())
        return Recusa(forma);
    return ConfereEventoNaArvore(arvore.get(), texto, doc, evento);
}

QString MensagemArquivoRecusado(const QString& arquivo, const TEventoConferido& conferido)
{
    return QStringLiteral("O arquivo \"%1\" foi deixado de lado: %2.").arg(QFileInfo(arquivo).fileName(), conferido.Motivo);
}

QString MensagemCancelamentoAguardando(const QStringList& arquivos, const QString& documento)
{
    if (arquivos.isEmpty()) return QString();
    QStringList nomes;
    for (const QString& a : arquivos) nomes << QStringLiteral("\"%1\"").arg(QFileInfo(a).fileName());
    return QStringLiteral("O cancelamento em %1 não foi aplicado: %2 entrou aguardando a confirmação da SEFAZ, e é a "
                          "consulta que traz o cancelamento que ela registrou.")
        .arg(nomes.join(QStringLiteral(", ")), documento);
}

} // namespace documento
