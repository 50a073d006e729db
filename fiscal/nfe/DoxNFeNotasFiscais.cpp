#include "fiscal/nfe/DoxNFeNotasFiscais.h"

#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/nfe/DoxDFeDANFeReport.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"
#include "fiscal/nfe/pcnNFeR.h"
#include "fiscal/nfe/pcnNFeW.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

using namespace ApoioWSNFe;

namespace {

const QString DECLARACAO_UTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

const QByteArray DECLARACAO_UTF8_BYTES("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// O texto declara UTF-8 nos primeiros 50 bytes (como ConverteXMLtoUTF8).
bool DeclaraUTF8(const QByteArray& xml)
{
    const QByteArray inicio = xml.left(50).toLower();
    const qsizetype p = inicio.indexOf("encoding");
    return p >= 0 && inicio.indexOf("utf-8", p) > p;
}

// ConverteXMLtoUTF8 sobre o texto UTF-8: sem declaração de UTF-8, a antiga
// (depois dos espaços do começo) sai e a de UTF-8 entra.
QByteArray ComDeclaracaoUTF8(QByteArray xml)
{
    if (DeclaraUTF8(xml)) return xml;
    qsizetype i = 0;
    while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml.at(i)))) ++i;
    qsizetype corpo = 0;
    if (QByteArrayView(xml).sliced(i).startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>", i);
        if (fim >= 0) corpo = fim + 2;
    }
    QByteArray r;
    r.reserve(DECLARACAO_UTF8_BYTES.size() + xml.size() - corpo);
    r.append(DECLARACAO_UTF8_BYTES).append(QByteArrayView(xml).sliced(corpo));
    return r;
}

// Há "<signature" no texto, sem diferenciar maiúsculas (XmlPossuiAssinatura).
bool PossuiAssinatura(const QByteArray& xml)
{
    static const char alvo[] = "<signature";
    const qsizetype n = qsizetype(sizeof(alvo) - 1);
    for (qsizetype i = xml.indexOf('<'); i >= 0 && i + n <= xml.size(); i = xml.indexOf('<', i + 1))
        if (qstrnicmp(xml.constData() + i, alvo, n) == 0) return true;
    return false;
}

// Texto entre as marcas (ASCII) do texto assinado, a partir de inicio; vazio
// quando falta uma.
QString ConteudoEntre(const QByteArray& texto, qsizetype inicio, QByteArrayView abre, QByteArrayView fecha)
{
    const qsizetype i = texto.indexOf(abre, inicio);
    if (i < 0) return QString();
    const qsizetype ini = i + abre.size();
    const qsizetype f = texto.indexOf(fecha, ini);
    if (f < 0) return QString();
    return QString::fromUtf8(QByteArrayView(texto).sliced(ini, f - ini));
}

// O grupo infNFeSupl do modelo com os mesmos bytes que a escrita do
// documento lhe dá ("" quando o grupo fica de fora); os alertas dele entram
// nos do escritor. false: o documento do escritor não é gravado direto
// (árvore da libxml2, recuo, tags vazias abreviadas) e só uma escrita
// completa dá o texto.
bool GravarInfNFeSupl(TNFeXmlWriter& escritor, QByteArray& texto)
{
    texto.clear();
    if (escritor.Document().SaveOptions != (DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty)) return false;
    const std::unique_ptr<TDoxXmlNode> no = escritor.GerarInfNFeSupl();
    if (!no) return true;
    // o nó montado grava como a gravação direta do documento com NoEmpty (o
    // grupo não tem atributos); o da árvore da libxml2, não
    if (no->XmlNode()) return false;
    texto = no->OuterXml().toUtf8();
    return true;
}

// O texto assinado (declaração e documento, sem quebras de linha), escrito
// sem infNFeSupl, vira o que uma escrita completa do modelo daria: o grupo
// logo depois de infNFe, antes da assinatura, e a quebra de linha do fim; os
// alertas passam a ser os dessa escrita. Fora dessa forma, false e nada muda
// (quem chama escreve o documento de novo).
bool PorInfNFeSupl(TNFeXmlWriter& escritor, QByteArray& assinado, QString& alertas)
{
    const QByteArrayView fimInf("</infNFe>");
    const qsizetype p = assinado.indexOf(fimInf);
    if (!assinado.startsWith(DECLARACAO_UTF8_BYTES) || p < 0 || assinado.endsWith('\n')
        || !QByteArrayView(assinado).sliced(p + fimInf.size()).startsWith("<Signature "))
        return false;
    QByteArray grupo;
    if (!GravarInfNFeSupl(escritor, grupo)) return false;
    const qsizetype q = p + fimInf.size();
    QByteArray texto;
    texto.reserve(assinado.size() + grupo.size() + 1);
    texto.append(QByteArrayView(assinado).first(q))
        .append(grupo)
        .append(QByteArrayView(assinado).sliced(q))
        .append('\n');
    assinado = std::move(texto);
    alertas = escritor.ListaDeAlertas.join(QLatin1Char('\n'));
    return true;
}

} // namespace

// ---------------------------------------------------------------- NotaFiscal

NotaFiscal::NotaFiscal(TDoxNFe& doxNFe)
    : m_DoxNFe(doxNFe)
    , m_NFe(std::make_unique<TNFe>())
{
    m_Escritor = std::make_unique<TNFeXmlWriter>(*m_NFe);
    m_Leitor = std::make_unique<TNFeXmlReader>(m_NFe.get());
    m_Leitor->procNFe = &m_NFe->procNFe;

    const TConfiguracoesNFe& c = Configuracoes();
    TNFe& n = *m_NFe;
    n.Ide.tpNF = TTipoNFe::tnSaida;
    n.Ide.indPag = TpcnIndicadorPagamento::ipVista;
    n.Ide.verProc = QStringLiteral("DoxNFe");
    n.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    n.Emit.EnderEmit.cPais = 1058;
    n.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    n.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    n.Dest.EnderDest.cPais = 1058;
    n.Ide.mod = c.Geral().ModeloDFCodigo();
    n.infNFe.Versao = VersaoDFToDbl(c.Geral().VersaoDF());
    n.Ide.tpAmb = c.WebServices().Ambiente();
    n.Ide.tpEmis = c.Geral().FormaEmissao();
    if (m_DoxNFe.DANFE()) n.Ide.tpImp = m_DoxNFe.DANFE()->TipoDANFE();
}

NotaFiscal::~NotaFiscal() = default;

TConfiguracoesNFe& NotaFiscal::Configuracoes() const
{
    return m_DoxNFe.Configuracoes();
}

QString NotaFiscal::NumID() const
{
    return RetirarPrefixoChave(m_NFe->infNFe.ID);
}

int NotaFiscal::cStat() const { return m_NFe->procNFe.cStat; }
QString NotaFiscal::Msg() const { return m_NFe->procNFe.xMotivo; }
bool NotaFiscal::Confirmada() const { return TDoxNFe::CstatConfirmada(cStat()); }
bool NotaFiscal::Processada() const { return TDoxNFe::CstatProcessado(cStat()); }

void NotaFiscal::ConfigurarEscritor()
{
    const TConfiguracoesNFe& c = Configuracoes();
    TNFeXmlWriterOptions& o = m_Escritor->Opcoes();
    o.FormatoAlerta = c.Geral().FormatoAlerta();
    o.RetirarAcentos = c.Geral().RetirarAcentos();
    o.RetirarEspacos = c.Geral().RetirarEspacos();
    o.IdentarXML = c.Geral().IdentarXML();
    o.NormatizarMunicipios = c.Arquivos().NormatizarMunicipios();
    o.PathArquivoMunicipios = c.Arquivos().PathArquivoMunicipios();
    o.CamposFatObrigatorios = c.Geral().CamposFatObrigatorios();
    o.ForcarGerarTagRejeicao938 = c.Geral().ForcarGerarTagRejeicao938();
    o.ForcarGerarTagRejeicao906 = c.Geral().ForcarGerarTagRejeicao906();
    o.QuebraLinha = c.WebServices().QuebradeLinha();
    // As datas saem no fuso do estado, ou no deslocamento manual configurado.
    DefinirTimeZoneConfProcesso(c.WebServices().TimeZoneConf());
    m_Escritor->ModeloDF = c.Geral().ModeloDF();
    m_Escritor->IdCSRT = c.RespTec().IdCSRT();
    m_Escritor->CSRT = c.RespTec().CSRT();
}

void NotaFiscal::DefinirTextos(QByteArray xml, bool verAssinatura)
{
    // o texto anterior sai antes de o novo ficar pronto
    m_XMLAssinado.clear();
    m_XMLAtual = ComDeclaracaoUTF8(std::move(xml));
    if (verAssinatura && PossuiAssinatura(m_XMLAtual)) m_XMLAssinado = m_XMLAtual;
}

QString NotaFiscal::GerarXML()
{
    return QString::fromUtf8(GerarXMLUtf8());
}

const QByteArray& NotaFiscal::GerarXMLUtf8()
{
    return Gerar(true);
}

const QByteArray& NotaFiscal::Gerar(bool verAssinatura)
{
    const QString idAnterior = m_NFe->infNFe.ID;
    ConfigurarEscritor();
    m_Escritor->GerarXml();
    const TDoxXmlDocument& doc = m_Escritor->Document();
    // sem declaração, a de UTF-8 vai na mesma alocação do texto
    m_XMLAssinado.clear();
    m_XMLAtual.clear();
    DefinirTextos(doc.SaveToXmlUtf8((doc.SaveOptions & DoxXmlSave::NoDecl) ? QByteArrayView(DECLARACAO_UTF8_BYTES)
                                                                             : QByteArrayView()),
                  verAssinatura);

    if (!m_NomeArq.isEmpty() && idAnterior != m_NFe->infNFe.ID)
        m_NomeArq = CalcularNomeArquivoCompleto(QString(), QFileInfo(m_NomeArq).path());

    m_Alertas = m_Escritor->ListaDeAlertas.join(QLatin1Char('\n'));
    return m_XMLAtual;
}

void NotaFiscal::GuardarAssinaturaNoModelo()
{
    // A assinatura volta ao modelo, para que uma nova geração a repita.
    TSignature& sig = m_NFe->signature;
    const QByteArray& assinado = m_XMLAssinado;
    // as marcas são procuradas a partir da assinatura nova (no fim do texto)
    const qsizetype inicio = std::max<qsizetype>(0, assinado.lastIndexOf("<SignedInfo"));
    const QByteArrayView marcaUri("<Reference URI=\"");
    const qsizetype pUri = assinado.indexOf(marcaUri, inicio);
    if (pUri >= 0) {
        const qsizetype ini = pUri + marcaUri.size();
        const qsizetype fim = assinado.indexOf('"', ini);
        sig.URI = QString::fromUtf8(QByteArrayView(assinado).sliced(ini, (fim < 0 ? assinado.size() : fim) - ini));
    }
    sig.DigestValue = ConteudoEntre(assinado, inicio, "<DigestValue>", "</DigestValue>");
    sig.SignatureValue = ConteudoEntre(assinado, inicio, "<SignatureValue>", "</SignatureValue>");
    sig.X509Certificate = ConteudoEntre(assinado, inicio, "<X509Certificate>", "</X509Certificate>");
}

void NotaFiscal::Assinar()
{
    TDFeSSL& ssl = m_DoxNFe.SSL();
    if (!ssl.AntesDeAssinar()) ssl.ValidarCNPJCertificado(m_NFe->Emit.CNPJCPF);

    // QR-Code e URL de consulta ficam em infNFeSupl, fora do que é assinado.
    // Quando o QR-Code não leva o DigestValue (emissão normal), ele é
    // calculado antes e o documento é escrito uma vez só, já com o grupo, e
    // assinado. O da contingência leva o DigestValue: o texto é escrito sem
    // o grupo, assinado, e o grupo novo entra no texto assinado, sem
    // escrever o documento de novo. Com o texto trocado antes de assinar, o
    // documento é escrito de novo depois do QR-Code, como sempre foi.
    const bool comQRCode = m_NFe->Ide.mod == 65 || m_NFe->Ide.tpImp == TDoxTipoImpressao::tiSimplificadoTipo2;
    const bool inserirQRCode = comQRCode && !ssl.AntesDeAssinar();
    const bool versao4 = m_NFe->infNFe.Versao >= 4.0 - 1e-9;
    const bool qrAntes = inserirQRCode
        && m_Escritor->Document().SaveOptions == (DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty)
        && !m_DoxNFe.QRCodeLevaDigest(*m_NFe);
    if (qrAntes) {
        // o QR-Code entra no modelo durante a escrita, assim que a chave existe
        struct Limpa {
            TNFeXmlWriter& e;
            ~Limpa() { e.AntesDeInfNFeSupl = nullptr; }
        } limpa{*m_Escritor};
        m_Escritor->AntesDeInfNFeSupl = [this, versao4] {
            m_NFe->infNFeSupl.qrCode = m_DoxNFe.GetURLQRCode(*m_NFe);
            if (versao4)
                m_NFe->infNFeSupl.urlChave =
                    m_DoxNFe.GetURLConsulta(m_NFe->Ide.cUF, m_NFe->Ide.tpAmb, m_NFe->infNFe.Versao);
        };
        Gerar(false);
    } else if (inserirQRCode) {
        TinfNFeSupl anterior = std::exchange(m_NFe->infNFeSupl, TinfNFeSupl());
        try {
            Gerar(false);
        } catch (...) {
            m_NFe->infNFeSupl = std::move(anterior);
            throw;
        }
        m_NFe->infNFeSupl = std::move(anterior);
    } else {
        Gerar(false);
    }

    // O texto passa ao assinador sem outra referência (nenhuma cópia dele
    // fica viva ao lado do assinado); se a assinatura falha, os textos são
    // os da geração, como antes de assinar.
    m_XMLAssinado.clear();
    QByteArray assinado;
    try {
        assinado = ssl.AssinarUtf8(std::exchange(m_XMLAtual, QByteArray()), QStringLiteral("NFe"),
                                   QStringLiteral("infNFe"));
    } catch (...) {
        try {
            Gerar(true);
        } catch (...) {
        }
        throw;
    }
    // a escrita completa termina com a quebra de linha que a assinatura tira
    if (qrAntes) assinado.append('\n');
    m_XMLAssinado = std::move(assinado);
    m_XMLAtual = m_XMLAssinado;
    GuardarAssinaturaNoModelo();

    if (comQRCode && !qrAntes) {
        m_NFe->infNFeSupl.qrCode = m_DoxNFe.GetURLQRCode(*m_NFe);
        if (versao4)
            m_NFe->infNFeSupl.urlChave = m_DoxNFe.GetURLConsulta(m_NFe->Ide.cUF, m_NFe->Ide.tpAmb, m_NFe->infNFe.Versao);
        if (inserirQRCode && PorInfNFeSupl(*m_Escritor, m_XMLAssinado, m_Alertas))
            m_XMLAtual = m_XMLAssinado;
        else
            Gerar(true); // o texto novo leva a assinatura do modelo
    }

    const TArquivosConfNFe& arq = Configuracoes().Arquivos();
    if (arq.Salvar() && !arq.SalvarApenasNFeProcessadas()) {
        // Cópia na pasta dos XML: o documento que vai à SEFAZ fica registrado
        // pelo programa antes do envio; a cópia não espera o disco.
        const QString nome = m_NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : m_NomeArq;
        m_DoxNFe.SalvarArquivo(nome, QString::fromUtf8(m_XMLAssinado), QString(), true, false);
    }
}

bool NotaFiscal::Validar()
{
    const QString texto = QString::fromUtf8(m_XMLAssinado.isEmpty() ? m_XMLAtual : m_XMLAssinado);

    bool ok = false;
    const TpcnVersaoDF versaoDF = DblToVersaoDF(ok, m_NFe->infNFe.Versao);
    bool okModelo = false;
    const TpcnModeloDF modelo = StrToModeloDF(okModelo, QString::number(m_NFe->Ide.mod));
    const TLayOut layOut = m_DoxNFe.EhAutorizacao(versaoDF, okModelo ? modelo : TpcnModeloDF::moNFe, m_NFe->Ide.cUF)
                               ? TLayOut::LayNfeAutorizacao
                               : TLayOut::LayNfeRecepcao;

    const QString nfe = ExtrairElementoComNameSpace(texto, QStringLiteral("NFe"), m_DoxNFe.GetNameSpaceURI());
    QString erro;
    bool valido = false;
    if (nfe.isEmpty()) {
        erro = QStringLiteral("NFe não encontrada no XML");
    } else {
        const QString schema = m_DoxNFe.GerarNomeArqSchema(layOut, m_NFe->infNFe.Versao);
        valido = m_DoxNFe.SSL().Validar(nfe, schema, erro);
    }
    if (!valido) {
        m_ErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(m_NFe->Ide.nNF)
            + QLatin1Char('\n') + m_Alertas;
        m_ErroValidacaoCompleto = m_ErroValidacao + QLatin1Char('\n') + erro;
        throw EDoxNFeException(Configuracoes().Geral().ExibirErroSchema() ? m_ErroValidacaoCompleto : m_ErroValidacao);
    }
    return true;
}

namespace {
std::atomic<quint64> g_leiturasXML{0};
} // namespace

quint64 LeiturasXMLNFe()
{
    return g_leiturasXML.load(std::memory_order_relaxed);
}

bool NotaFiscal::LerXML(const QString& xml)
{
    g_leiturasXML.fetch_add(1, std::memory_order_relaxed);
    DefinirTextos(xml.toUtf8());
    m_Leitor->Arquivo = QString::fromUtf8(m_XMLAtual);
    return m_Leitor->LerXml();
}

bool NotaFiscal::LerDaArvore(_xmlDoc* arvore, const QString& xml)
{
    DefinirTextos(xml.toUtf8());
    return m_Leitor->LerDaArvore(arvore, QString::fromUtf8(m_XMLAtual));
}

bool NotaFiscal::GravarXML(const QString& nomeArquivo, const QString& pasta, bool sincronizar)
{
    if (m_XMLAtual.isEmpty()) GerarXMLUtf8();
    m_NomeArq = CalcularNomeArquivoCompleto(nomeArquivo, pasta);
    return m_DoxNFe.SalvarArquivo(m_NomeArq, QString::fromUtf8(m_XMLAtual), QString(), true, sincronizar);
}

bool NotaFiscal::GravarStream(QIODevice& stream)
{
    if (m_XMLAtual.isEmpty()) GerarXMLUtf8();
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->close();
        buffer->setData(QByteArray());
    }
    if (!stream.isOpen()) stream.open(QIODevice::WriteOnly);
    stream.write(m_XMLAtual);
    return true;
}

QString NotaFiscal::CalcularNomeArquivo() const
{
    // O Id pode vir de um arquivo de fora: só uma chave de letras e dígitos
    // vira nome de arquivo.
    const QString id = NumID();
    if (id.trimmed().isEmpty() || !NomeSeguro(id))
        throw EDoxNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id + QStringLiteral("-nfe.xml");
}

QString NotaFiscal::CalcularPathArquivo()
{
    TArquivosConfNFe& arq = Configuracoes().Arquivos();
    const QDate data = arq.EmissaoPathNFe() ? m_NFe->Ide.dEmi.date() : QDate::currentDate();
    QString pasta = arq.GetPathNFe(data, m_NFe->Emit.CNPJCPF, m_NFe->Emit.IE, m_NFe->Ide.mod);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

QString NotaFiscal::CalcularNomeArquivoCompleto(QString nomeArquivo, QString pasta)
{
    if (nomeArquivo.isEmpty()) nomeArquivo = CalcularNomeArquivo();
    if (nomeArquivo.contains(QLatin1Char('/')) || nomeArquivo.contains(QLatin1Char('\\'))) return nomeArquivo;
    if (pasta.isEmpty()) pasta = CalcularPathArquivo();
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\'))) pasta += QLatin1Char('/');
    return pasta + nomeArquivo;
}

void NotaFiscal::Imprimir()
{
    TDoxDFeDANFeReport* danfe = m_DoxNFe.DANFE();
    if (!danfe)
        throw EDoxNFeException(QStringLiteral("Componente DA") + m_DoxNFe.GetNomeModeloDFe()
            + QStringLiteral(" não associado."));
    danfe->ImprimirDANFE(m_NFe.get());
}

void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    bool EnviaPDF, const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo,
    const QStringList& sBCC)
{
    if (!m_DoxNFe.MAIL()) throw EDoxNFeException(QStringLiteral("Componente DoxMail não associado"));
    QStringList anexos = Anexos;
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    // A gravação reabre o buffer só para escrita: relido para o anexo.
    xml.close();
    xml.open(QIODevice::ReadOnly);
    if (EnviaPDF && m_DoxNFe.DANFE()) {
        m_DoxNFe.DANFE()->ImprimirDANFEPDF(m_NFe.get());
        anexos << m_DoxNFe.DANFE()->ArquivoPDF();
    }
    m_DoxNFe.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, NumID() + QStringLiteral("-nfe.xml"),
        sReplyTo, sBCC);
}

QString NotaFiscal::XMLAssinado()
{
    if (m_XMLAssinado.isEmpty()) Assinar();
    return QString::fromUtf8(m_XMLAssinado);
}

// ---------------------------------------------------------------- TNotasFiscais

TNotasFiscais::TNotasFiscais(TDoxNFe* AOwner)
    : m_DoxNFe(AOwner)
{
    if (!AOwner) throw EDoxNFeException(QStringLiteral("AOwner deve ser do tipo TDoxNFe"));
}

TNotasFiscais::~TNotasFiscais() = default;

NotaFiscal& TNotasFiscais::Add()
{
    m_Itens.push_back(std::make_unique<NotaFiscal>(*m_DoxNFe));
    return *m_Itens.back();
}

NotaFiscal& TNotasFiscais::Items(int indice)
{
    return *m_Itens.at(size_t(indice));
}

const NotaFiscal& TNotasFiscais::Items(int indice) const
{
    return *m_Itens.at(size_t(indice));
}

void TNotasFiscais::Delete(int indice)
{
    if (indice < 0 || indice >= Count()) return;
    m_Itens.erase(m_Itens.begin() + indice);
}

void TNotasFiscais::GerarNFe()
{
    for (auto& n : m_Itens) n->GerarXMLUtf8();
}

void TNotasFiscais::Assinar()
{
    for (auto& n : m_Itens) n->Assinar();
}

void TNotasFiscais::Validar()
{
    for (auto& n : m_Itens) n->Validar();
}

void TNotasFiscais::Imprimir()
{
    if (!m_DoxNFe->DANFE()) throw EDoxNFeException(QStringLiteral("Componente DANFE não associado."));
    m_DoxNFe->DANFE()->ImprimirDANFE(nullptr);
}

void TNotasFiscais::ImprimirCancelado()
{
    if (!m_DoxNFe->DANFE()) throw EDoxNFeException(QStringLiteral("Componente DANFE não associado."));
    m_DoxNFe->DANFE()->ImprimirDANFEMarcaCancelada(nullptr);
}

void TNotasFiscais::ImprimirPDF()
{
    if (!m_DoxNFe->DANFE()) throw EDoxNFeException(QStringLiteral("Componente DANFE não associado."));
    m_DoxNFe->DANFE()->ImprimirDANFEPDF(nullptr);
}

bool TNotasFiscais::LoadFromFile(const QString& caminho, bool AGerarNFe)
{
    if (!QFileInfo::exists(caminho))
        throw EDoxNFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(caminho));
    // um arquivo grande demais é recusado antes de ser lido
    QString texto = LerArquivoXmlDFe(caminho);
    if (!texto.trimmed().startsWith(QStringLiteral("<?xml"))) texto = DECLARACAO_UTF8 + texto;
    const int antes = Count();
    const bool ok = LoadFromString(texto, AGerarNFe);
    if (ok)
        for (int i = antes; i < Count(); ++i) m_Itens[size_t(i)]->SetNomeArq(caminho);
    return ok && Count() > antes;
}

NotaFiscal& TNotasFiscais::CarregaDaArvore(_xmlDoc* arvore, const QString& xml)
{
    NotaFiscal& n = Add();
    try {
        n.LerDaArvore(arvore, xml);
    } catch (...) {
        // Um texto que não se lê não fica na lista pela metade.
        m_Itens.pop_back();
        throw;
    }
    return n;
}

bool TNotasFiscais::LoadFromString(QString xml, bool AGerarNFe)
{
    // Cada documento é o elemento que a leitura do XML acha (o invólucro
    // processado ou a NF-e sozinha), não um trecho achado pelo nome no texto:
    // um comentário ou uma seção CDATA não vira documento.
    for (const TTrechoDFe& trecho : DocumentosDoTexto(xml, TTipoArquivoDFe::NFe)) {
        NotaFiscal& n = Add();
        try {
            n.LerXML(trecho.Texto);
            if (AGerarNFe) n.GerarXML();
        } catch (...) {
            // Um texto que não se lê não fica na lista pela metade.
            m_Itens.pop_back();
            throw;
        }
    }
    return Count() > 0;
}
