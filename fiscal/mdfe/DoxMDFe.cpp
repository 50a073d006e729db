/*
 * Connects a loaded MDF-e manifest and a pending event to the web services that transmit them and
 * to the component that prints them. A send checks the count, signs and validates the manifest or
 * completes the event, and then calls the service. The MDF-e component and the print component
 * hold plain pointers to each other without ownership, so setters and destructors must keep both
 * sides in step. Other methods classify response codes and turn a layout or service into a schema,
 * version or address.
 */
#include "fiscal/mdfe/DoxMDFe.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/mdfe/DoxMDFeWebServices.h"
#include "platform/EstadosBR.h"

namespace mdfe {

TDoxMDFeDAMDFeClass::TDoxMDFeDAMDFeClass() = default;

TDoxMDFeDAMDFeClass::~TDoxMDFeDAMDFeClass()
{
    // O componente do MDF-e ligado deixa de apontar para este.
    if (m_MDFe) m_MDFe->DAMDFERemovido(this);
}

void TDoxMDFeDAMDFeClass::SetDoxMDFe(TDoxMDFe* componente)
{
    if (componente == m_MDFe) return;
    TDoxMDFe* antigo = m_MDFe;
    // The new link is stored before the old component lets go. Its SetDAMDFE(nullptr) then no
    // longer finds itself in m_MDFe and leaves the new value alone; SetDAMDFE(this) completes the
    // other side and detaches whatever print component componente had before.
    m_MDFe = componente;
    if (antigo && antigo->DAMDFE() == this) antigo->SetDAMDFE(nullptr);
    if (componente) componente->SetDAMDFE(this);
}

void TDoxMDFeDAMDFeClass::SetDoxMDFe(TDoxDFe* componente)
{
    if (componente == m_MDFe) return;
    auto* mdfe = dynamic_cast<TDoxMDFe*>(componente);
    if (componente && !mdfe) throw EDoxDFeException(QStringLiteral("DAMDFe deve ser do tipo TDoxMDFe"));
    SetDoxMDFe(mdfe);
}

QString TDoxMDFeDAMDFeClass::QuebradeLinha() const
{
    if (!m_MDFe) return QStringLiteral("|");
    return m_MDFe->Configuracoes().WebServices().QuebradeLinha();
}

QString TDoxMDFeDAMDFeClass::FormatarPathPDF(const QString& pasta)
{
    if (!m_MDFe || m_MDFe->Manifestos().Count() == 0) return pasta;
    const TMDFe& mdfe = m_MDFe->Manifestos().Items(0).MDFe;
    TArquivosConfMDFe& arq = m_MDFe->Configuracoes().Arquivos();
    // The issue date is used only when EmissaoPathMDFe is on and the date is valid. Otherwise
    // today's date applies, so the same manifest can land in different folders on different days.
    const QDate data =
        arq.EmissaoPathMDFe() && mdfe.ide.dhEmi.isValid() ? mdfe.ide.dhEmi.date() : QDate::currentDate();
    return arq.GetPath(pasta, QStringLiteral("MDFe"), mdfe.Emit.CNPJCPF, mdfe.Emit.IE, data);
}

// Nesta classe nada é desenhado: a impressão concreta substitui cada operação.
void TDoxMDFeDAMDFeClass::ImprimirDAMDFe(TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirDAMDFe"));
}

void TDoxMDFeDAMDFeClass::ImprimirDAMDFePDF(TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirDAMDFePDF"));
}

void TDoxMDFeDAMDFeClass::ImprimirDAMDFePDF(QIODevice*, TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirDAMDFePDF"));
}

void TDoxMDFeDAMDFeClass::ImprimirEVENTO(TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirEVENTO"));
}

void TDoxMDFeDAMDFeClass::ImprimirEVENTOPDF(TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TDoxMDFeDAMDFeClass::ImprimirEVENTOPDF(QIODevice*, TMDFe*)
{
    throw EDoxDFeException(QStringLiteral("ImprimirEVENTOPDF"));
}

TDoxMDFe::TDoxMDFe()
    : TDoxDFe(TAdiarCriacao{})
{
    // During the base constructor a virtual call would not yet reach CreateConfiguracoes of this
    // class, so creation is deferred to this body. The parts below receive this and are built
    // afterwards.
    Criar();
    m_Manifestos = std::make_unique<TManifestos>(this);
    m_EventoMDFe = std::make_unique<TEventoMDFe>();
    m_WebServices = std::make_unique<TWebServices>(this);
}

TDoxMDFe::~TDoxMDFe()
{
    // The print component isn't owned here, so just its back pointer is cleared; otherwise its
    // destructor would later call DAMDFERemovido on a destroyed object. The parts are then
    // released in reverse order of creation.
    if (m_DAMDFE) m_DAMDFE->m_MDFe = nullptr;
    m_WebServices.reset();
    m_EventoMDFe.reset();
    m_Manifestos.reset();
}

std::unique_ptr<TConfiguracoes> TDoxMDFe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesMDFe>(this);
}

// Keeps the link one to one: the previous print component loses its back pointer, and if damdfe
// was attached to another TDoxMDFe, that one's pointer is cleared too. Fields are written directly
// because the setters would call back into this method.
void TDoxMDFe::SetDAMDFE(TDoxMDFeDAMDFeClass* damdfe)
{
    if (damdfe == m_DAMDFE) return;
    if (m_DAMDFE && m_DAMDFE->m_MDFe == this) m_DAMDFE->m_MDFe = nullptr;
    m_DAMDFE = damdfe;
    if (m_DAMDFE) {
        if (m_DAMDFE->m_MDFe && m_DAMDFE->m_MDFe != this) m_DAMDFE->m_MDFe->m_DAMDFE = nullptr;
        m_DAMDFE->m_MDFe = this;
    }
}

void TDoxMDFe::DAMDFERemovido(TDoxMDFeDAMDFeClass* damdfe)
{
    if (damdfe && damdfe == m_DAMDFE) m_DAMDFE = nullptr;
}

void TDoxMDFe::SetStatus(TStatusMDFe valor)
{
    if (valor == m_Status) return;
    // Stored before the callback, so a handler that reads Status sees the new value.
    m_Status = valor;
    if (OnStatusChange) OnStatusChange();
}

QString TDoxMDFe::GetNomeModeloDFe() const
{
    return QStringLiteral("MDFe");
}

QString TDoxMDFe::GetNameSpaceURI() const
{
    return NAME_SPACE_MDFE;
}

QString TDoxMDFe::NomeServicoToNomeSchema(const QString& servico) const
{
    bool ok = false;
    const TLayOutMDFe layOut = ServicoToLayOut(ok, servico);
    if (!ok) return QString();
    const TSchemaMDFe schema = LayOutToSchema(layOut);
    if (schema == TSchemaMDFe::schErro) return QString();
    return SchemaMDFeToStr(schema);
}

void TDoxMDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    const QStringList& sCC, const QStringList& Anexos, QIODevice* StreamNFe, const QString& NomeArq,
    const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(TStatusMDFe::smEmail);
    try {
        TDoxDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        // A failure also ends in smOcioso, not in whatever status was set before the call, and the
        // exception still reaches the caller.
        SetStatus(TStatusMDFe::smOcioso);
        throw;
    }
    SetStatus(TStatusMDFe::smOcioso);
}

bool TDoxMDFe::Enviar(const QString& ALote, bool Imprimir, bool ASincrono)
{
    m_WebServices->Enviar().Clear();
    if (m_Manifestos->Count() <= 0) GerarErro(QStringLiteral("ERRO: Nenhum MDF-e adicionado ao Lote"));
    if (m_Manifestos->Count() > 1)
        GerarErro(QStringLiteral("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: ")
            + QString::number(m_Manifestos->Count()));

    // The order matters: changing content after Assinar would break its signature, so validation
    // and sending work on the signed manifest.
    m_Manifestos->Assinar();
    m_Manifestos->Validar();
    const bool resultado = m_WebServices->Envia(ALote, ASincrono);

    // Printing needs a linked component, the Imprimir flag and a confirmed manifest. An
    // unconfirmed one is skipped without an error, and the send result is returned either way.
    if (m_DAMDFE && Imprimir) {
        for (int i = 0; i < m_Manifestos->Count(); ++i)
            if (m_Manifestos->Items(i).Confirmada()) m_Manifestos->Items(i).Imprimir();
    }
    return resultado;
}

// Completes the single event from the configuration and the loaded manifest, then transmits it.
// Event values the caller filled in are kept, except tpAmb, which takes the configured
// environment. With no manifest loaded, issuer, key and cancellation protocol aren't completed
// here.
bool TDoxMDFe::EnviarEvento(qint64 idLote)
{
    TEventoMDFe& ev = *m_EventoMDFe;
    if (ev.Evento.Count() <= 0) GerarErro(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (ev.Evento.Count() > 1)
        GerarErro(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: ")
            + QString::number(ev.Evento.Count()));

    TMDFeEnvEvento& servico = m_WebServices->EnvEvento();
    servico.idLote = idLote;

    for (auto& item : ev.Evento) {
        TInfEvento& e = item.InfEvento;
        if (e.nSeqEvento == 0) e.nSeqEvento = 1;
        e.tpAmb = Configuracoes().WebServices().Ambiente();
        if (m_Manifestos->Count() <= 0) continue;

        const QString chave = RetirarPrefixoChave(e.chMDFe);
        TManifesto* manifesto = nullptr;
        if (chave.isEmpty()) {
            manifesto = &m_Manifestos->Items(0);
        } else {
            for (int i = 0; i < m_Manifestos->Count() && !manifesto; ++i)
                if (m_Manifestos->Items(i).NumID() == chave) manifesto = &m_Manifestos->Items(i);
            // The lines below dereference manifesto, so they rely on GerarErro not returning.
            if (!manifesto) GerarErro(QStringLiteral("Não existe MDFe com a chave [") + chave + QStringLiteral("] carregado"));
        }
        if (e.CNPJCPF.trimmed().isEmpty()) e.CNPJCPF = manifesto->MDFe.Emit.CNPJCPF;
        if (chave.isEmpty()) e.chMDFe = manifesto->NumID();

        if (e.tpEvento == TDoxTipoEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty()) {
            // The caller's protocol has priority, then the one stored in the manifest, then the
            // one the consultation returns. The consultation needs chMDFe, which is why a blank
            // key is filled in beforehand.
            e.detEvento.nProt = manifesto->MDFe.procMDFe.nProt.trimmed();
            if (e.detEvento.nProt.isEmpty()) {
                // Sem protocolo guardado: pergunta à autorizadora.
                TMDFeConsulta& consulta = m_WebServices->Consulta();
                consulta.SetMDFeChave(e.chMDFe);
                if (!consulta.Executar()) GerarErro(consulta.Mensagem);
                e.detEvento.nProt = consulta.Protocolo;
            }
        }
    }

    const bool resultado = servico.Executar();
    if (!resultado) GerarErro(servico.Mensagem);
    return resultado;
}

void TDoxMDFe::ImprimirEvento()
{
    if (!m_DAMDFE) throw EDoxDFeException(QStringLiteral("Componente DAMDFE não associado."));
    m_DAMDFE->ImprimirEVENTO();
}

void TDoxMDFe::ImprimirEventoPDF()
{
    if (!m_DAMDFE) throw EDoxDFeException(QStringLiteral("Componente DAMDFE não associado."));
    m_DAMDFE->ImprimirEVENTOPDF();
}

QString TDoxMDFe::GerarURLQRCode(const TMDFe& mdfe)
{
    const QString uf = CodigoIBGEParaUF(mdfe.ide.cUF);
    QString url = LerURLDeParams(QStringLiteral("MDFe"), uf, mdfe.ide.tpAmb, QStringLiteral("URL-QRCode"), 0);
    if (!url.contains(QLatin1Char('?'))) url += QLatin1Char('?');
    const QString chave = RetirarPrefixoChave(mdfe.infMDFe.Id);
    QString parametros = QStringLiteral("chMDFe=") + chave + QStringLiteral("&tpAmb=") + TipoAmbienteToStr(mdfe.ide.tpAmb);
    if (mdfe.ide.tpEmis == TDoxTipoEmissao::teContingencia) {
        // The calculation over the key uses the certificate, so it must be loaded first. Other
        // emission types skip this block and need no certificate here.
        SSL().CarregarCertificadoSeNecessario();
        parametros += QStringLiteral("&sign=")
            + QString::fromLatin1(SSL().CalcHash(chave, TSSLDgst::dgstSHA1, TDFeSaidaHash::shBase64, true));
    }
    return url + parametros;
}

bool TDoxMDFe::CstatConfirmada(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TDoxMDFe::CstatProcessado(int cStat)
{
    // Contains both codes that CstatConfirmada accepts and adds 110, 301 and 302. So 150 passes
    // both tests, while 110 counts as processed but not confirmed.
    return cStat == 100 || cStat == 110 || cStat == 150 || cStat == 301 || cStat == 302;
}

bool TDoxMDFe::CstatCancelado(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

TSchemaMDFe TDoxMDFe::SchemaDoModal(const QString& xml)
{
    // The opening marker is searched without its closing bracket so that attributes don't matter;
    // it is 9 characters long. Found at 20, with the closing tag at 60, it makes mid take 31
    // characters from position 29. If either is missing, modal stays empty and the result is
    // schErro.
    const qsizetype i = xml.indexOf(QStringLiteral("<infModal"));
    const qsizetype f = xml.indexOf(QStringLiteral("</infModal>"), i);
    const QString modal = i >= 0 && f >= 0 ? xml.mid(i + 9, f - i - 9).trimmed() : QString();
    if (modal.contains(QStringLiteral("<rodo>"))) return TSchemaMDFe::schmdfeModalRodoviario;
    if (modal.contains(QStringLiteral("<aereo>"))) return TSchemaMDFe::schmdfeModalAereo;
    if (modal.contains(QStringLiteral("<aquav>"))) return TSchemaMDFe::schmdfeModalAquaviario;
    if (modal.contains(QStringLiteral("<ferrov>"))) return TSchemaMDFe::schmdfeModalFerroviario;
    return TSchemaMDFe::schErro;
}

QString TDoxMDFe::ArquivoSchema(TSchemaMDFe schema, double versao) const
{
    if (versao == 0) return QString();
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    // The number has two decimals and a point whatever the locale, so version 3 ends the name in
    // _v3.00.xsd. This just composes the path and doesn't check that the file exists.
    return pasta + SchemaMDFeToStr(schema) + QStringLiteral("_v") + QString::number(versao, 'f', 2)
        + QStringLiteral(".xsd");
}

QString TDoxMDFe::ArquivoSchemaModal(const QString& xml, double versao) const
{
    return ArquivoSchema(SchemaDoModal(xml), versao);
}

QString TDoxMDFe::ArquivoSchemaDoLayout(TLayOutMDFe layOut, double versao)
{
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(layOut));
    if (nome.isEmpty()) return QString();
    return LocalizarArquivoSchema(nome, versao);
}

QString TDoxMDFe::VersaoServico(TLayOutMDFe layOut)
{
    const double versao = LerVersaoDeParams(QStringLiteral("MDFe"), Configuracoes().WebServices().UF(),
        Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}

void TDoxMDFe::LerServicoLayout(TLayOutMDFe layOut, double& versao, QString& url)
{
    // Both parameters are overwritten on entry: the caller's versao is ignored, and an earlier
    // address in url doesn't survive the call.
    versao = VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF());
    url.clear();
    LerServico(QStringLiteral("MDFe"), Configuracoes().WebServices().UF(), Configuracoes().WebServices().Ambiente(),
        LayOutToServico(layOut), versao, url);
}

} // namespace mdfe
