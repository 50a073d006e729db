/*
 * Keeps the manifests of one component and takes each of them from model to XML and back. Loading
 * fills a manifest's model through its reader; generating runs its writer with options copied from
 * the configuration; signing generates, signs and generates again; validating checks the result
 * against the schemas. SetXMLTexto is the point where generated or loaded text enters, so the
 * signed copy follows the current text. File names come from the Id in the model and folders from
 * the configuration, so a manifest needs an Id before it can be saved under its default name.
 */
#include "fiscal/mdfe/DoxMDFeManifestos.h"

#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/mdfe/DoxMDFe.h"

#include <QFile>
#include <QFileInfo>

namespace mdfe {

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

// ---------------------------------------------------------------- TManifesto

TManifesto::TManifesto(TManifestos& lista)
    : m_Lista(lista)
    , m_Leitor(std::make_unique<TMDFeXmlReader>(&MDFe))
    , m_Escritor(std::make_unique<TMDFeXmlWriter>(MDFe))
{
    // Configuracoes goes through m_Lista, which is set first in the initializer list. The reader
    // and writer keep hold of this object's own MDFe, which ties them to its address and is why
    // the class cannot be copied. The values below are starting values taken from the
    // configuration when the manifest is created; later configuration changes do not reach them.
    const TConfiguracoesMDFe& conf = Configuracoes();
    MDFe.ide.verProc = QStringLiteral("DoxMDFe");
    MDFe.ide.mod = QStringLiteral("58");
    MDFe.infMDFe.versao = VersaoMDFeToDbl(conf.Geral().VersaoDF());
    MDFe.ide.tpAmb = conf.WebServices().Ambiente();
    MDFe.ide.tpEmis = conf.Geral().FormaEmissao();
}

TManifesto::~TManifesto() = default;

TDoxMDFe& TManifesto::Componente() const
{
    return m_Lista.Componente();
}

TConfiguracoesMDFe& TManifesto::Configuracoes() const
{
    return m_Lista.Componente().Configuracoes();
}

void TManifesto::SetXMLTexto(const QString& texto)
{
    m_XMLTexto = texto;
    // A text without a signature empties the signed copy, so a signature from an earlier text
    // cannot stay beside a newer one. XMLAssinado then finds it empty and signs again.
    m_XMLAssinado = XmlPossuiAssinatura(texto) ? texto : QString();
}

QString TManifesto::XMLAssinado()
{
    if (m_XMLAssinado.isEmpty()) Assinar();
    return m_XMLAssinado;
}

QString TManifesto::GerarXML()
{
    // The Id is remembered because the writer may change it in the model; the comparison after the
    // generation decides whether the file name must follow.
    const QString idAnterior = MDFe.infMDFe.Id;
    TConfiguracoesMDFe& conf = Configuracoes();
    // Options are copied from the configuration on every generation, so values set directly on
    // Escritor().Opcoes() for these fields are overwritten here.
    TMDFeXmlWriterOptions& op = m_Escritor->Opcoes();
    op.FormatoAlerta = conf.Geral().FormatoAlerta();
    op.RetirarAcentos = conf.Geral().RetirarAcentos();
    op.RetirarEspacos = conf.Geral().RetirarEspacos();
    op.IdentarXML = conf.Geral().IdentarXML();
    op.QuebraLinha = conf.WebServices().QuebradeLinha();
    op.TimeZoneConf = conf.WebServices().TimeZoneConf();
    op.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios();
    op.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios();
    m_Escritor->IdCSRT = conf.RespTec().IdCSRT();
    m_Escritor->CSRT = conf.RespTec().CSRT();

    m_Escritor->GerarXml();
    SetXMLTexto(m_Escritor->XmlGerado());

    // A manifest that already has a file name gets a new one when its Id changes, but stays in its
    // folder. With NomeArq "/xml/old-mdfe.xml", the last slash is at index 4, so left(5) keeps
    // "/xml/" and the name is worked out from the new Id. Without a slash the folder is passed
    // empty.
    if (!NomeArq.isEmpty() && MDFe.infMDFe.Id != idAnterior) {
        const qsizetype barra = NomeArq.lastIndexOf(QLatin1Char('/'));
        NomeArq = CalcularNomeArquivoCompleto(QString(), barra >= 0 ? NomeArq.left(barra + 1) : QString());
    }
    Alertas = m_Escritor->ListaDeAlertas.join(CRLF);
    return m_XMLTexto;
}

void TManifesto::Assinar()
{
    TDoxMDFe& comp = Componente();
    // The certificate's CNPJ is checked against the issuer unless OnAntesDeAssinar returns true.
    // This happens before anything is generated or signed.
    if (!comp.OnAntesDeAssinar()) comp.SSL().ValidarCNPJCertificado(MDFe.Emit.CNPJCPF);

    // Signing needs current text, so the model is generated first, and edits made to the XML text
    // alone are lost.
    GerarXML();
    const QString assinado = comp.SSL().Assinar(m_XMLTexto, QStringLiteral("MDFe"), QStringLiteral("infMDFe"));
    m_XMLAssinado = assinado;
    m_XMLTexto = assinado;

    TDoxXmlDocument documento;
    documento.LoadFromXml(assinado);
    if (const TDoxXmlNode* raiz = documento.Root()) {
        // The signed root may be the MDFe element itself or an envelope holding it as a direct
        // child. The signature is read back into the model because the QR code is made from the
        // model and the second generation writes from it.
        const TDoxXmlNode* mdfe = raiz->LocalName() == QLatin1String("MDFe") ? raiz : raiz->Children().Find(
                                                                                          QStringLiteral("MDFe"));
        if (mdfe) LerSignature(mdfe->Children().Find(QStringLiteral("Signature")), MDFe.signature);
    }

    MDFe.infMDFeSupl.qrCodMDFe = comp.GerarURLQRCode(MDFe);
    // The second generation brings the QR code, known only after signing, into the text together
    // with the signature. It also replaces m_XMLAssinado through SetXMLTexto, so what is saved
    // below is this final text and not the one returned by the signing call.
    GerarXML();

    TConfiguracoesMDFe& conf = Configuracoes();
    // With SalvarApenasMDFeProcessados on, nothing is written at this stage; GravarProcessado
    // writes the file once there is a protocol.
    if (conf.Arquivos().Salvar() && !conf.Arquivos().SalvarApenasMDFeProcessados()) {
        if (NomeArq.isEmpty())
            comp.SalvarArquivo(CalcularNomeArquivoCompleto(), m_XMLAssinado);
        else
            comp.SalvarArquivo(NomeArq, m_XMLAssinado);
    }
}

void TManifesto::Validar()
{
    TDoxMDFe& comp = Componente();
    const bool completo = Configuracoes().Geral().ExibirErroSchema();
    const QString texto = m_XMLAssinado.isEmpty() ? m_XMLTexto : m_XMLAssinado;
    const double versao = MDFe.infMDFe.versao;

    // Both messages are stored before the exception is thrown, so a caller can read the full one
    // even when ExibirErroSchema puts just the short one in the exception. The lambda never
    // returns, and the checks after a failed one do not run.
    auto falha = [&](const QString& inicio, const QString& detalhe) {
        ErroValidacao = inicio + QString::number(MDFe.ide.nMDF) + CRLF + Alertas;
        ErroValidacaoCompleto = ErroValidacao + CRLF + detalhe;
        throw EDoxMDFeException(completo ? ErroValidacaoCompleto : ErroValidacao);
    };

    // O conteúdo do modal vira um documento próprio no namespace do MDF-e.
    const TSchemaMDFe schemaModal = TDoxMDFe::SchemaDoModal(texto);
    QString elemento;
    switch (schemaModal) {
    case TSchemaMDFe::schmdfeModalAereo: elemento = QStringLiteral("aereo"); break;
    case TSchemaMDFe::schmdfeModalAquaviario: elemento = QStringLiteral("aquav"); break;
    case TSchemaMDFe::schmdfeModalFerroviario: elemento = QStringLiteral("ferrov"); break;
    default: elemento = QStringLiteral("rodo"); break;
    }
    // The modal group is searched by its bare tag and moved into a new root that declares the
    // namespace it had inherited from its parents. For example, <rodo>X</rodo> becomes <rodo
    // xmlns="...">X</rodo>, which can be checked alone against the schema of the modal.
    const QString conteudoModal = RetornarConteudoEntre(texto, QLatin1Char('<') + elemento + QLatin1Char('>'),
        QStringLiteral("</") + elemento + QLatin1Char('>')).trimmed();
    const QString docModal = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + elemento
        + QStringLiteral(" xmlns=\"") + NAME_SPACE_MDFE + QStringLiteral("\">") + conteudoModal + QStringLiteral("</")
        + elemento + QLatin1Char('>');

    const QString docMDFe = ExtrairElementoComNameSpace(texto, QStringLiteral("MDFe"), NAME_SPACE_MDFE);
    if (docMDFe.isEmpty()) falha(QStringLiteral("Falha na validação dos dados do Manifesto: "),
        QStringLiteral("MDFe não encontrada no XML"));

    QString erro;
    if (!comp.SSL().Validar(docModal, comp.ArquivoSchemaModal(texto, versao), erro))
        falha(QStringLiteral("Falha na validação do Modal do Manifesto: "), erro);
    erro.clear();
    if (!comp.SSL().Validar(docMDFe, comp.ArquivoSchemaDoLayout(TLayOutMDFe::LayMDFeRecepcao, versao), erro))
        falha(QStringLiteral("Falha na validação dos dados do Manifesto: "), erro);
}

void TManifesto::Imprimir()
{
    TDoxMDFeDAMDFeClass* damdfe = Componente().DAMDFE();
    if (!damdfe) throw EDoxDFeException(QStringLiteral("Componente DAMDFE não associado."));
    damdfe->ImprimirDAMDFe(&MDFe);
}

bool TManifesto::LerDaArvore(_xmlDoc* arvore, const QString& texto)
{
    SetXMLTexto(texto);
    m_Leitor->LerDaArvore(arvore, texto);
    return true;
}

bool TManifesto::LerXML(const QString& texto)
{
    SetXMLTexto(texto);
    m_Leitor->Arquivo = texto;
    m_Leitor->LerXml();
    return true;
}

bool TManifesto::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    // Generation has to come before the name is worked out, because the default name is built from
    // the Id and generating can change it.
    if (m_XMLTexto.isEmpty()) GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return Componente().SalvarArquivo(NomeArq, m_XMLTexto);
}

void TManifesto::GravarProcessado()
{
    QString lembrado;
    if (!NomeArq.isEmpty() && QFileInfo::exists(NomeArq)) {
        // O processado na pasta é cópia: quem usa o componente guarda o
        // documento e regrava a cópia que faltar. Não espera o disco.
        Componente().SalvarArquivo(NomeArq, m_XMLTexto, QString(), true, false);
        lembrado = NomeArq;
    }
    // If the file just rewritten already is the default one, nothing more is done. Otherwise, as
    // with a manifest loaded from another folder or from a string, a second copy goes to the MDF-e
    // folder and NomeArq moves to it.
    if (lembrado != CalcularNomeArquivoCompleto()) {
        if (m_XMLTexto.isEmpty()) GerarXML();
        NomeArq = CalcularNomeArquivoCompleto();
        Componente().SalvarArquivo(NomeArq, m_XMLTexto, QString(), true, false);
    }
}

QString TManifesto::NumID() const
{
    return RetirarPrefixoChave(MDFe.infMDFe.Id).trimmed();
}

bool TManifesto::Confirmada() const
{
    return TDoxMDFe::CstatConfirmada(cStat());
}

bool TManifesto::Processada() const
{
    return TDoxMDFe::CstatProcessado(cStat());
}

QString TManifesto::CalcularNomeArquivo() const
{
    const QString id = NumID();
    if (id.isEmpty()) throw EDoxDFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    // Um Id de fora com barras ou ".." não escolhe a pasta do arquivo.
    if (!NomeArquivoSeguroDFe(id)) throw EDoxDFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    // The Id without its prefix names the file: an Id of MDFe followed by the key gives the key
    // plus "-mdfe.xml".
    return id + QStringLiteral("-mdfe.xml");
}

QString TManifesto::CalcularPathArquivo()
{
    TConfiguracoesMDFe& conf = Configuracoes();
    // The emission date picks the folder when EmissaoPathMDFe is on and the date is valid; in the
    // other cases today's date does.
    const QDate data = conf.Arquivos().EmissaoPathMDFe() && MDFe.ide.dhEmi.isValid() ? MDFe.ide.dhEmi.date()
                                                                                       : QDate::currentDate();
    QString pasta = conf.Arquivos().GetPathMDFe(data, MDFe.Emit.CNPJCPF, MDFe.Emit.IE);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

QString TManifesto::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    return NomeArquivoCompletoDFe(NomeArquivo, PathArquivo, [this] { return CalcularNomeArquivo(); },
        [this] { return CalcularPathArquivo(); });
}

// ---------------------------------------------------------------- TManifestos

TManifestos::TManifestos(TDoxDFe* owner)
    : m_Componente(dynamic_cast<TDoxMDFe*>(owner))
{
    // The cast gives null for a null owner as well as for one of another type, so both end in this
    // exception and m_Componente is never null afterwards.
    if (!m_Componente) throw EDoxMDFeException(QStringLiteral("AOwner deve ser do tipo TDoxMDFe"));
}

TManifestos::~TManifestos() = default;

TManifesto& TManifestos::Add()
{
    // Items are held by pointer, so the returned reference stays valid when the vector grows; it
    // ends with Clear or with the list.
    m_Itens.push_back(std::make_unique<TManifesto>(*this));
    return *m_Itens.back();
}

void TManifestos::GerarMDFe()
{
    for (auto& m : m_Itens) m->GerarXML();
}

void TManifestos::Assinar()
{
    for (auto& m : m_Itens) m->Assinar();
}

void TManifestos::Validar()
{
    for (auto& m : m_Itens) m->Validar();
}

void TManifestos::Imprimir()
{
    if (!m_Componente->DAMDFE()) throw EDoxDFeException(QStringLiteral("Componente DAMDFE não associado."));
    m_Componente->DAMDFE()->ImprimirDAMDFe(nullptr);
}

void TManifestos::ImprimirPDF()
{
    if (!m_Componente->DAMDFE()) throw EDoxDFeException(QStringLiteral("Componente DAMDFE não associado."));
    m_Componente->DAMDFE()->ImprimirDAMDFePDF();
}

bool TManifestos::LoadFromFile(const QString& arquivo, bool AGerarMDFe)
{
    const QString texto = LerArquivoXmlDFe(arquivo);
    // The count before loading marks where the new items start. With 2 manifests present and 3 in
    // the file, items 2 to 4 receive this file name, so all three share it until something changes
    // NomeArq.
    const int antes = Count();
    const bool ok = LoadFromString(texto, AGerarMDFe);
    if (ok)
        for (int i = antes; i < Count(); ++i) Items(i).NomeArq = arquivo;
    return ok;
}

TManifesto& TManifestos::CarregaDaArvore(_xmlDoc* arvore, const QString& texto)
{
    TManifesto& m = Add();
    try {
        m.LerDaArvore(arvore, texto);
    } catch (...) {
        // The item added above is still the last one, so removing the last leaves the list as it
        // was before the call.
        m_Itens.pop_back();
        throw;
    }
    return m;
}

bool TManifestos::LoadFromString(const QString& texto, bool AGerarMDFe)
{
    // cada manifesto é o elemento que a leitura do XML acha (o invólucro ou
    // o MDF-e sozinho); comentários e seções CDATA não contam
    for (const TTrechoDFe& trecho : DocumentosDoTexto(texto, TTipoArquivoDFe::MDFe)) {
        TManifesto& item = Add();
        item.LerXML(trecho.Texto);
        if (AGerarMDFe) item.GerarXML();
    }
    return Count() > 0;
}

} // namespace mdfe
