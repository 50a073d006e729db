/*
 * Keeps the loaded CT-e documents and takes each one from data to signed, validated, saved,
 * printed or mailed XML. A Conhecimento holds the CTe structure, which its reader fills and its
 * writer serialises, along with the current text and the signed text; SetXMLAtual keeps these two
 * in step. Signing generates the XML, signs it, reads the signature back and generates it again
 * with the QR Code. TConhecimentos owns the items, applies an operation to them in order and
 * splits incoming text into documents. Settings, certificate and DACTE are reached through the
 * owning TDoxCTe.
 */
#include "fiscal/cte/DoxCTeConhecimentos.h"

#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeDACTEClass.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnProcDFe.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace cte {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Elemento do modal em infModal, com o seu schema.
QString ElementoDoModal(TSchemaCTe schema)
{
    // These names must agree with the marks in TDoxCTe::IdentificaSchemaModal, because Validar
    // uses the schema found there to cut the element out of the text. An empty name makes Validar
    // leave the modal text as it is.
    switch (schema) {
    case TSchemaCTe::schcteModalAereo: return QStringLiteral("aereo");
    case TSchemaCTe::schcteModalAquaviario: return QStringLiteral("aquav");
    case TSchemaCTe::schcteModalDutoviario: return QStringLiteral("duto");
    case TSchemaCTe::schcteModalFerroviario: return QStringLiteral("ferrov");
    case TSchemaCTe::schcteModalRodoviario: return QStringLiteral("rodo");
    case TSchemaCTe::schcteMultiModal: return QStringLiteral("multimodal");
    case TSchemaCTe::schcteModalRodoviarioOS: return QStringLiteral("rodoOS");
    default: return QString();
    }
}

} // namespace

// ---------------------------------------------------------------- Conhecimento

Conhecimento::Conhecimento(TConhecimentos& lista)
    : m_Lista(lista)
    , m_Leitor(std::make_unique<TCTeXmlReader>(&CTe))
    , m_Escritor(std::make_unique<TCTeXmlWriter>(CTe))
{
    // The defaults are taken from the settings at the moment the item is added; changing the model
    // or environment later does not update these fields here. A simplified CT-e gets mod 57, so
    // Validar tells it apart by tpCTe.
    const TConfiguracoesCTe& conf = Configuracoes();
    CTe.ide.tpCTe = TpcteTipoCTe::tcNormal;
    CTe.ide.verProc = QStringLiteral("DoxCTe");
    CTe.ide.indGlobalizado = TIndicador::tiNao;
    CTe.infCTeNorm.infCteSub.indAlteraToma = TIndicador::tiNao;
    CTe.ide.mod = ModeloCTeToStr(conf.Geral().ModeloDF()).toInt();
    CTe.infCTe.versao = VersaoCTeToDbl(conf.Geral().VersaoDF());
    CTe.ide.tpAmb = conf.WebServices().Ambiente();
    CTe.ide.tpEmis = conf.Geral().FormaEmissao();
    if (const TDoxCTeDACTEClass* dacte = Componente().DACTE()) CTe.ide.tpImp = dacte->TipoDACTE;
}

Conhecimento::~Conhecimento() = default;

TDoxCTe& Conhecimento::Componente() const
{
    return m_Lista.Componente();
}

TConfiguracoesCTe& Conhecimento::Configuracoes() const
{
    return m_Lista.Componente().Configuracoes();
}

// Text without a signature empties m_XMLAssinado, so an old signed version does not survive a
// change of the document. The comparison in lower case accepts any capitalisation of the tag.
void Conhecimento::SetXMLAtual(const QString& texto)
{
    m_XMLAtual = texto;
    m_XMLAssinado = texto.toLower().contains(QStringLiteral("<signature")) ? texto : QString();
}

// Not a plain getter: without signed text it runs Assinar, which uses the certificate, regenerates
// the XML, may save a file and may throw.
QString Conhecimento::XMLAssinado()
{
    if (m_XMLAssinado.isEmpty()) Assinar();
    return m_XMLAssinado;
}

// Copies the settings to the writer on each call, so changes made since the last generation take
// effect. The result passes through SetXMLAtual, which also decides whether it still counts as
// signed.
QString Conhecimento::GerarXML()
{
    const QString idAnterior = CTe.infCTe.Id;
    TConfiguracoesCTe& conf = Configuracoes();
    TCTeXmlWriterOptions& op = m_Escritor->Opcoes();
    op.FormatoAlerta = conf.Geral().FormatoAlerta();
    op.RetirarAcentos = conf.Geral().RetirarAcentos();
    op.RetirarEspacos = conf.Geral().RetirarEspacos();
    op.IdentarXML = conf.Geral().IdentarXML();
    op.QuebraLinha = conf.WebServices().QuebradeLinha();
    op.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios();
    op.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios();
    DefinirTimeZoneConfProcesso(conf.WebServices().TimeZoneConf());
    m_Escritor->IdCSRT = conf.RespTec().IdCSRT();
    m_Escritor->CSRT = conf.RespTec().CSRT();

    m_Escritor->GerarXml();
    TDoxXmlDocument& doc = m_Escritor->Document();
    const int opcoes = doc.SaveOptions;
    // The document is saved with AsXml only for this text, and the previous option is put back for
    // later uses of the writer.
    doc.SaveOptions = DoxXmlSave::AsXml;
    QString texto = doc.SaveToXml();
    doc.SaveOptions = opcoes;
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    SetXMLAtual(texto);

    // Writing can change the Id, and the file name derives from it. The folder is kept with its
    // final slash: for C:/xml/old-cte.xml it is C:/xml/, and only the name is recalculated.
    if (!NomeArq.isEmpty() && CTe.infCTe.Id != idAnterior) {
        // O arquivo fica na mesma pasta, com o nome do Id novo.
        const qsizetype barra = NomeArq.lastIndexOf(QLatin1Char('/'));
        NomeArq = CalcularNomeArquivoCompleto(QString(), barra >= 0 ? NomeArq.left(barra + 1) : QString());
    }
    Alertas = m_Escritor->ListaDeAlertas.join(CRLF);
    return m_XMLAtual;
}

// The order of steps matters: the Id must exist before the QR Code, and the signature must be back
// in CTe before the second generation, or the final text would lack it.
void Conhecimento::Assinar()
{
    TDoxCTe& comp = Componente();
    // A handler that returns true from OnAntesDeAssinar replaces the check of the certificate
    // against the CNPJ of the issuer.
    if (!comp.OnAntesDeAssinar()) comp.SSL().ValidarCNPJCertificado(CTe.Emit.CNPJCPF);

    GerarXML();
    // The root name must be the one the writer produced for the model, because both the signing
    // and the search for the signature below use it.
    QString raiz;
    switch (Configuracoes().Geral().ModeloDF()) {
    case TModeloCTe::moCTeOS: raiz = QStringLiteral("CTeOS"); break;
    case TModeloCTe::moGTVe: raiz = QStringLiteral("GTVe"); break;
    case TModeloCTe::moCTeSimp: raiz = QStringLiteral("CTeSimp"); break;
    default: raiz = QStringLiteral("CTe"); break;
    }
    const QString assinado = comp.SSL().Assinar(ConverteXMLtoUTF8(m_XMLAtual), raiz, QStringLiteral("infCte"));
    m_XMLAssinado = assinado;
    m_XMLAtual = assinado;

    TDoxXmlDocument documento;
    documento.LoadFromXml(assinado);
    if (const TDoxXmlNode* r = documento.Root()) {
        // The document can be the root itself or a child of it, so both places are tried.
        const TDoxXmlNode* doc = r->LocalName() == raiz ? r : r->Children().Find(raiz);
        const TDoxXmlNode* sig = doc ? doc->Children().Find(QStringLiteral("Signature")) : nullptr;
        if (sig) LerSignature(sig, CTe.signature);
    }

    // The signature covers infCte, and the QR Code goes in infCTeSupl, outside it; adding it now
    // does not alter the signed content.
    CTe.infCTeSupl.qrCodCTe = comp.GetURLQRCode(CTe);
    GerarXML();

    const TArquivosConfCTe& arq = Configuracoes().Arquivos();
    // With SalvarApenasCTeProcessados nothing is written at this stage, and the file is left to
    // GravarProcessado. A known NomeArq is reused so that signing again overwrites the same file.
    if (arq.Salvar() && !arq.SalvarApenasCTeProcessados()) {
        if (NomeArq.isEmpty())
            comp.SalvarArquivo(CalcularNomeArquivoCompleto(), m_XMLAssinado);
        else
            comp.SalvarArquivo(NomeArq, m_XMLAssinado);
    }
}

// Checks the modal on its own schema and then the whole document. The first failure throws, so a
// modal error hides errors in the rest until it is corrected.
void Conhecimento::Validar()
{
    TDoxCTe& comp = Componente();
    const bool completo = Configuracoes().Geral().ExibirErroSchema();
    const QString texto = m_XMLAssinado.isEmpty() ? m_XMLAtual : m_XMLAssinado;

    // Both messages are stored before the throw, so the caller can read the schema detail even
    // when ExibirErroSchema leaves it out of the exception. Since this never returns, the code
    // after a call can count on the check having passed.
    auto falha = [&](const QString& inicio, const QString& detalhe) {
        ErroValidacao = inicio + QString::number(CTe.ide.nCT) + CRLF + Alertas;
        ErroValidacaoCompleto = ErroValidacao + CRLF + detalhe;
        throw EDoxCTeException(completo ? ErroValidacaoCompleto : ErroValidacao);
    };

    // Texto do modal: o conteúdo de infModal sem o namespace repetido; o
    // elemento do modal vira um documento próprio no namespace do CT-e.
    QString modal = RetornarConteudoEntre(texto, QStringLiteral("<infModal"), QStringLiteral("</infModal>")).trimmed();
    modal.remove(QStringLiteral(" xmlns=\"") + NAME_SPACE_CTE + QLatin1Char('"'), Qt::CaseInsensitive);
    const QString elemento = ElementoDoModal(TDoxCTe::IdentificaSchemaModal(texto));
    // The modal has a schema of its own, so its element is rebuilt as a standalone document: the
    // content between its tags is kept and the namespace is declared on the new root. A rodo
    // element inside infModal becomes a document whose root is rodo.
    if (!elemento.isEmpty()) {
        const QString conteudo = RetornarConteudoEntre(modal, QLatin1Char('<') + elemento + QLatin1Char('>'),
            QStringLiteral("</") + elemento + QLatin1Char('>')).trimmed();
        modal = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + elemento + QStringLiteral(" xmlns=\"")
            + NAME_SPACE_CTE + QStringLiteral("\">") + conteudo + QStringLiteral("</") + elemento + QLatin1Char('>');
    }

    bool ok = false;
    // The number 57 stands for both the normal and the simplified CT-e, so tpCTe has the last
    // word: mod 57 with tcCTeSimp selects the CTeSimp root and layout.
    TModeloCTe modelo = StrToModeloCTe(ok, QString::number(CTe.ide.mod));
    if (CTe.ide.tpCTe == TpcteTipoCTe::tcCTeSimp || CTe.ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl)
        modelo = TModeloCTe::moCTeSimp;
    TLayOutCTe layOut = TLayOutCTe::LayCTeRecepcao;
    QString nomeRaiz = QStringLiteral("CTe");
    switch (modelo) {
    case TModeloCTe::moGTVe: layOut = TLayOutCTe::LayCTeRecepcaoGTVe; nomeRaiz = QStringLiteral("GTVe"); break;
    case TModeloCTe::moCTeOS: layOut = TLayOutCTe::LayCTeRecepcaoOS; nomeRaiz = QStringLiteral("CTeOS"); break;
    case TModeloCTe::moCTeSimp: layOut = TLayOutCTe::LayCTeRecepcaoSimp; nomeRaiz = QStringLiteral("CTeSimp"); break;
    default: break;
    }

    // Cuts the document out of any wrapper around it, since the schema describes the document
    // element alone.
    const QString documento = ExtrairElementoComNameSpace(texto, nomeRaiz, NAME_SPACE_CTE);
    if (documento.isEmpty())
        falha(QStringLiteral("Falha na validação dos dados do Conhecimento: "),
            nomeRaiz + QStringLiteral(" não encontrada no XML"));

    const TpcteTipoCTe tipo = CTe.ide.tpCTe;
    // The modal is checked only where both tests agree. A mod 57 of type tcNormal is checked; a
    // mod 67 is checked only for road transport that does not carry valuables; a mod 64 goes
    // straight to the document schema.
    const bool tipoComModal = tipo == TpcteTipoCTe::tcNormal || tipo == TpcteTipoCTe::tcSubstituto
        || tipo == TpcteTipoCTe::tcCTeSimp || tipo == TpcteTipoCTe::tcSubstCTeSimpl;
    const bool modeloComModal = CTe.ide.mod == 57
        || (CTe.ide.mod == 67 && CTe.ide.modal == TModal::mdRodoviario
            && CTe.ide.tpServ != TpcteTipoServico::tsTranspValores);
    QString erro;
    if (tipoComModal && modeloComModal) {
        if (!comp.SSL().Validar(modal, comp.GerarNomeArqSchemaModal(texto, CTe.infCTe.versao), erro))
            falha(QStringLiteral("Falha na validação do Modal do Conhecimento: "), erro);
    }
    erro.clear();
    if (!comp.SSL().Validar(documento, comp.GerarNomeArqSchema(layOut, CTe.infCTe.versao), erro))
        falha(QStringLiteral("Falha na validação dos dados do Conhecimento: "), erro);
}

// Passes its own CTe, so just this document is printed, while TConhecimentos::Imprimir passes
// null.
void Conhecimento::Imprimir()
{
    TDoxCTeDACTEClass* dacte = Componente().DACTE();
    if (!dacte) throw EDoxCTeException(QStringLiteral("Componente DACTE não associado."));
    dacte->ImprimirDACTE(&CTe);
}

// The result is always true; a reading failure shows up as an exception. By then the text has
// already been replaced, which is why CarregaDaArvore discards the item.
bool Conhecimento::LerDaArvore(_xmlDoc* arvore, const QString& texto)
{
    SetXMLAtual(texto);
    m_Leitor->LerDaArvore(arvore, texto);
    return true;
}

bool Conhecimento::LerXML(const QString& texto)
{
    SetXMLAtual(texto);
    m_Leitor->Arquivo = texto;
    m_Leitor->LerXml();
    return true;
}

// NomeArq is updated before the write, so it holds the new path even if SalvarArquivo returns
// false.
bool Conhecimento::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    if (m_XMLAtual.isEmpty()) GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return Componente().SalvarArquivo(NomeArq, m_XMLAtual);
}

bool Conhecimento::GravarStream(QIODevice& stream)
{
    if (m_XMLAtual.isEmpty()) GerarXML();
    // O stream é esvaziado antes (um QBuffer volta aberto no mesmo modo).
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        // QBuffer ignores setData while open, so it is closed, emptied and opened again. A buffer
        // that was closed opens for reading and writing, which lets the caller read the XML back.
        const QIODevice::OpenMode modo = buffer->isOpen() ? buffer->openMode() : QIODevice::ReadWrite;
        buffer->close();
        buffer->setData(QByteArray());
        buffer->open(modo);
    }
    if (!stream.isOpen()) stream.open(QIODevice::WriteOnly);
    stream.write(m_XMLAtual.toUtf8());
    return true;
}

// Can write twice: a document loaded from C:/in/a.xml is rewritten there and also saved under its
// calculated name, which then becomes NomeArq. If the file already has the calculated name, one
// write is enough.
void Conhecimento::GravarProcessado()
{
    QString gravado;
    if (!NomeArq.isEmpty() && QFileInfo::exists(NomeArq)) {
        // O processado na pasta é cópia: quem usa o componente guarda o
        // documento e regrava a cópia que faltar. Não espera o disco.
        Componente().SalvarArquivo(NomeArq, m_XMLAtual, QString(), true, false);
        gravado = NomeArq;
    }
    if (gravado != CalcularNomeArquivoCompleto()) {
        if (m_XMLAtual.isEmpty()) GerarXML();
        NomeArq = CalcularNomeArquivoCompleto();
        Componente().SalvarArquivo(NomeArq, m_XMLAtual, QString(), true, false);
    }
}

void Conhecimento::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    bool EnviaPDF, const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo,
    bool ManterPDFSalvo, const QStringList& sBCC)
{
    TDoxCTe& comp = Componente();
    if (!comp.MAIL()) throw EDoxCTeException(QStringLiteral("Componente DoxMail não associado"));

    QStringList anexos = Anexos;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    GravarStream(stream);
    // GravarStream leaves the position at the end; without going back to the start, the attachment
    // would be read as empty.
    stream.seek(0);

    QString arquivoPDF;
    if (EnviaPDF && comp.DACTE()) {
        comp.DACTE()->ImprimirDACTEPDF(&CTe);
        // O arquivo que a impressão gravou (o nome do documento pode ter sido
        // trocado); sem ele, o nome padrão na pasta dos PDF.
        arquivoPDF = comp.DACTE()->ArquivoPDF();
        if (arquivoPDF.isEmpty()) {
            QString pasta = comp.DACTE()->PathPDF();
            if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
            arquivoPDF = pasta + NumID() + QStringLiteral("-cte.pdf");
        }
        anexos << arquivoPDF;
    }
    // O PDF temporário sai também quando o envio falha.
    struct TApagaPDF {
        QString arquivo;
        bool manter;
        // Runs on leaving EnviarEmail, by return or exception, so the PDF exists for as long as
        // the message is being sent. The name is empty when no PDF was made, and then nothing is
        // removed.
        ~TApagaPDF()
        {
            if (!manter && !arquivo.isEmpty()) QFile::remove(arquivo);
        }
    } apaga{arquivoPDF, ManterPDFSalvo};

    comp.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &stream, NumID() + QStringLiteral("-cte.xml"), sReplyTo,
        sBCC);
}

// The key without its prefix serves as identity throughout: file names, attachment names and the
// matching of events in TDoxCTe::EnviarEvento.
QString Conhecimento::NumID() const
{
    return RetirarPrefixoChave(CTe.infCTe.Id).trimmed();
}

bool Conhecimento::Confirmado() const
{
    return TDoxCTe::CstatConfirmado(cStat());
}

bool Conhecimento::Processado() const
{
    return TDoxCTe::CstatProcessado(cStat());
}

QString Conhecimento::CalcularNomeArquivo() const
{
    const QString id = NumID();
    // Um Id vazio, ou de fora com barras ou "..", não vira nome de arquivo.
    if (!NomeArquivoSeguroDFe(id)) throw EDoxCTeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id + QStringLiteral("-cte.xml");
}

// Without EmissaoPathCTe, or with an invalid emission date, today's date is used, so the same
// document can be given another date on another day. Modelo 0 leaves the folder literal to the
// component's model.
QString Conhecimento::CalcularPathArquivo()
{
    TConfiguracoesCTe& conf = Configuracoes();
    const QDate data = conf.Arquivos().EmissaoPathCTe() && CTe.ide.dhEmi.isValid() ? CTe.ide.dhEmi.date()
                                                                                   : QDate::currentDate();
    QString pasta = conf.Arquivos().GetPathCTe(data, CTe.Emit.CNPJCPF, CTe.Emit.IE, 0);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

// Name and folder go as callbacks, so CalcularNomeArquivo, which throws for an unusable Id, runs
// only if it is called for.
QString Conhecimento::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    return NomeArquivoCompletoDFe(NomeArquivo, PathArquivo, [this] { return CalcularNomeArquivo(); },
        [this] { return CalcularPathArquivo(); });
}

// ---------------------------------------------------------------- TConhecimentos

TConhecimentos::TConhecimentos(TDoxDFe* owner)
    : m_Componente(dynamic_cast<TDoxCTe*>(owner))
{
    // The cast works during the construction of TDoxCTe because the list is created in the body of
    // its constructor, when the object already has that type.
    if (!m_Componente) throw EDoxCTeException(QStringLiteral("AOwner deve ser do tipo TDoxCTe"));
}

TConhecimentos::~TConhecimentos() = default;

// Items are held by pointer, so a reference returned here stays valid when the vector grows. Each
// item keeps a reference to this list and must not outlive it.
Conhecimento& TConhecimentos::Add()
{
    m_Itens.push_back(std::make_unique<Conhecimento>(*this));
    return *m_Itens.back();
}

void TConhecimentos::GerarCTe()
{
    for (auto& c : m_Itens) c->GerarXML();
}

// An exception stops the loop: if the third item fails, the first two remain signed and the later
// ones are untouched.
void TConhecimentos::Assinar()
{
    for (auto& c : m_Itens) c->Assinar();
}

void TConhecimentos::Validar()
{
    for (auto& c : m_Itens) c->Validar();
}

void TConhecimentos::Imprimir()
{
    if (!m_Componente->DACTE()) throw EDoxCTeException(QStringLiteral("Componente DACTE não associado."));
    m_Componente->DACTE()->ImprimirDACTE(nullptr);
}

void TConhecimentos::ImprimirPDF()
{
    if (!m_Componente->DACTE()) throw EDoxCTeException(QStringLiteral("Componente DACTE não associado."));
    m_Componente->DACTE()->ImprimirDACTEPDF();
}

// The count taken beforehand limits the file name to the items added by this call; several
// documents in one file share the same name. It is assigned after loading, so a regeneration
// during the load does not rename anything.
bool TConhecimentos::LoadFromFile(const QString& arquivo, bool AGerarCTe)
{
    const QString texto = LerArquivoXmlDFe(arquivo);
    const int antes = Count();
    const bool ok = LoadFromString(texto, AGerarCTe);
    if (ok)
        for (int i = antes; i < Count(); ++i) Items(i).NomeArq = arquivo;
    return ok;
}

Conhecimento& TConhecimentos::CarregaDaArvore(_xmlDoc* arvore, const QString& texto)
{
    Conhecimento& c = Add();
    try {
        c.LerDaArvore(arvore, texto);
    } catch (...) {
        // The item just added is the last one, so removing it leaves the list as it was before the
        // failed reading.
        m_Itens.pop_back();
        throw;
    }
    return c;
}

bool TConhecimentos::LoadFromString(const QString& texto, bool AGerarCTe)
{
    // Cada conhecimento é o elemento que a leitura do XML acha (o invólucro
    // ou o documento sozinho); comentários e seções CDATA não contam. O tipo
    // vale para o texto todo: o CT-e OS, a GTV-e, o CT-e simplificado e o
    // CT-e, nesta ordem, o primeiro que o texto traz.
    const std::vector<TTrechoDFe> trechos = DocumentosDoTexto(texto, TTipoArquivoDFe::CTe);
    QString documento;
    // The order decides for mixed text: with a CTeOS and a CTe in it, only the CTeOS documents are
    // loaded and the CTe ones are skipped.
    for (const char* tipo : {"CTeOS", "GTVe", "CTeSimp", "CTe"}) {
        const bool tem = std::any_of(trechos.cbegin(), trechos.cend(), [tipo](const TTrechoDFe& t) {
            return t.Forma->Documento == QLatin1String(tipo);
        });
        if (tem) {
            documento = QString::fromLatin1(tipo);
            break;
        }
    }
    for (const TTrechoDFe& trecho : trechos) {
        if (trecho.Forma->Documento != documento) continue;
        Conhecimento& item = Add();
        item.LerXML(trecho.Texto);
        // Regenerating replaces the text as read with the writer's output; without AGerarCTe the
        // item keeps the original text.
        if (AGerarCTe) item.GerarXML();
    }
    // The result speaks of the whole list: items loaded earlier make it true even when this text
    // added none.
    return Count() > 0;
}

} // namespace cte
