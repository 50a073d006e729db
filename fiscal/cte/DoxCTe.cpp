/*
 * Ties together the parts a CT-e needs: settings, loaded documents, event batch, voiding request
 * and web services. Enviar checks the batch size, signs and validates the documents, hands them to
 * the services and prints the confirmed ones. EnviarEvento completes each event from the loaded
 * documents and sends it in a request of its own. The lookup methods turn a layout into an
 * address, version or schema file from the current settings. The DACTE is not owned: each side
 * holds a plain pointer to the other, and SetDACTE keeps the two matched.
 */
#include "fiscal/cte/DoxCTe.h"

#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/DoxCTeDACTEClass.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/EstadosBR.h"

#include <QRegularExpression>

namespace cte {

// The base defers its creation so that Criar() runs in this body, where virtual calls already
// reach CT-e overrides such as CreateConfiguracoes. The parts made afterwards receive this
// component, so the settings come first.
TDoxCTe::TDoxCTe()
    : TDoxDFe(TAdiarCriacao{})
{
    Criar();
    m_Conhecimentos = std::make_unique<TConhecimentos>(this);
    m_EventoCTe = std::make_unique<TEventoCTe>();
    m_InutCTe = std::make_unique<TinutCTe>();
    m_WebServices = std::make_unique<TWebServices>(this);
}

// The DACTE's back pointer is cleared only if it still points here; otherwise the link of another
// component would be broken.
TDoxCTe::~TDoxCTe()
{
    if (m_DACTE && m_DACTE->m_DoxCTE == this) m_DACTE->m_DoxCTE = nullptr;
    // Os serviços guardam referências à lista e ao lote: saem antes deles.
    m_WebServices.reset();
    m_Conhecimentos.reset();
    m_EventoCTe.reset();
    m_InutCTe.reset();
}

// Configuracoes() casts the base settings with static_cast, which is valid only because this
// override creates a TConfiguracoesCTe.
std::unique_ptr<TConfiguracoes> TDoxCTe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesCTe>(this);
}

// If component A holds a DACTE and B receives the same one, B lets go of its old DACTE, A is left
// with null and the DACTE points to B. Passing null just undoes the link.
void TDoxCTe::SetDACTE(TDoxCTeDACTEClass* dacte)
{
    if (dacte == m_DACTE) return;
    TDoxCTeDACTEClass* anterior = m_DACTE;
    m_DACTE = dacte;
    // O DACTE anterior deixa de apontar para cá.
    if (anterior && anterior->m_DoxCTE == this) anterior->m_DoxCTE = nullptr;
    if (m_DACTE) {
        // Um DACTE só serve a um componente: o outro fica sem ele.
        TDoxCTe* outro = m_DACTE->m_DoxCTE;
        if (outro && outro != this && outro->m_DACTE == m_DACTE) outro->m_DACTE = nullptr;
        m_DACTE->m_DoxCTE = this;
    }
}

// A notice from a DACTE that is no longer the linked one changes nothing. Only the pointer is
// compared; the object is not touched, as it is going away.
void TDoxCTe::DACTERemovido(TDoxCTeDACTEClass* dacte)
{
    if (dacte && dacte == m_DACTE) m_DACTE = nullptr;
}

// The value is stored before the callback, so a handler that reads Status() already sees the new
// state.
void TDoxCTe::SetStatus(int valor)
{
    if (valor == m_Status) return;
    m_Status = valor;
    if (OnStatusChange) OnStatusChange();
}

QString TDoxCTe::GetNomeModeloDFe() const
{
    return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TDoxCTe::GetNameSpaceURI() const
{
    return NAME_SPACE_CTE;
}

// An empty text means that one of the two conversions found no match; GerarNomeArqSchema relies on
// it to skip the file search.
QString TDoxCTe::NomeServicoToNomeSchema(const QString& servico) const
{
    bool ok = false;
    const TLayOutCTe layOut = ServicoToLayOut(ok, servico);
    if (!ok) return QString();
    const TSchemaCTe schema = LayOutToSchema(layOut);
    if (schema == TSchemaCTe::schErro) return QString();
    return SchemaCTeToStr(schema);
}

// The status goes back to stIdle on both paths; without the catch, a failed send would leave the
// component showing stCTeEmail. The exception reaches the caller unchanged.
void TDoxCTe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    const QStringList& sCC, const QStringList& Anexos, QIODevice* StreamNFe, const QString& NomeArq,
    const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(StatusCTe::stCTeEmail);
    try {
        TDoxDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(StatusCTe::stIdle);
        throw;
    }
    SetStatus(StatusCTe::stIdle);
}

// Accepts the same codes as CstatProcessado, but the lists are separate: a code added here has to
// be considered there too. Through Conhecimento::Confirmado it decides what Enviar prints.
bool TDoxCTe::CstatConfirmado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TDoxCTe::CstatProcessado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TDoxCTe::CstatCancelado(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

// The address is looked up by the state code inside the document, not by the configured state. The
// Id must already be filled, which is why Conhecimento::Assinar calls this after generating the
// XML.
QString TDoxCTe::GetURLQRCode(const TCTe& cte)
{
    QString url = LerURLDeParams(QStringLiteral("CTe"), CodigoIBGEParaUF(cte.ide.cUF), cte.ide.tpAmb,
        QStringLiteral("URL-QRCode"), 0);
    if (!url.contains(QLatin1Char('?'))) url += QLatin1Char('?');
    const QString chave = RetirarPrefixoChave(cte.infCTe.Id);
    QString texto = url + QStringLiteral("chCTe=") + chave + QStringLiteral("&tpAmb=") + TipoAmbienteToStr(cte.ide.tpAmb);
    // These two emission types also carry a signature of the bare key, without its prefix, as
    // SHA-1 in Base64. The certificate has to be loaded before CalcHash can sign.
    if (cte.ide.tpEmis == TDoxTipoEmissao::teDPEC || cte.ide.tpEmis == TDoxTipoEmissao::teFSDA) {
        SSL().CarregarCertificadoSeNecessario();
        texto += QStringLiteral("&sign=")
            + QString::fromLatin1(SSL().CalcHash(chave, TSSLDgst::dgstSHA1, TDFeSaidaHash::shBase64, true));
    }
    return texto;
}

QString TDoxCTe::GetUFAutorizadora() const
{
    const TWebServicesConf& ws = Configuracoes().WebServices();
    switch (Configuracoes().Geral().FormaEmissao()) {
    case TDoxTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TDoxTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    case TDoxTipoEmissao::teSVCSP: return QStringLiteral("SVC-SP");
    // Here the configured state code picks the authoriser: 35 gives SVC-RS, 41 gives SVC-SP, and a
    // code in neither group, such as 0, gives an empty text.
    case TDoxTipoEmissao::teDPEC: {
        const int c = ws.UFCodigo();
        if (c == 26 || c == 35 || c == 50 || c == 51) return QStringLiteral("SVC-RS");
        if ((c >= 11 && c <= 17) || (c >= 21 && c <= 25) || (c >= 27 && c <= 29) || (c >= 31 && c <= 33)
            || (c >= 41 && c <= 43) || c == 52 || c == 53)
            return QStringLiteral("SVC-SP");
        return QString();
    }
    default: return ws.UF();
    }
}

// versao works both ways: it goes in with the configured version and can come back changed. url is
// emptied first so that an old address of the caller cannot outlive a lookup that writes nothing.
void TDoxCTe::LerServicoDeParams(TLayOutCTe layOut, double& versao, QString& url)
{
    versao = VersaoCTeToDbl(Configuracoes().Geral().VersaoDF());
    url.clear();
    LerServico(GetNomeModeloDFe(), GetUFAutorizadora(), Configuracoes().WebServices().Ambiente(),
        LayOutToServico(layOut), versao, url);
}

// Looks up by the configured state, while LerServicoDeParams goes through GetUFAutorizadora. Two
// fixed decimals turn 4 into 4.00.
QString TDoxCTe::LerVersaoDeParams(TLayOutCTe layOut)
{
    const double versao = TDoxDFe::LerVersaoDeParams(GetNomeModeloDFe(), Configuracoes().WebServices().UF(),
        Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        VersaoCTeToDbl(Configuracoes().Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}

// Only the text inside infModal counts, so an equal tag elsewhere is ignored. Each mark includes
// its closing bracket, which keeps rodo from matching rodoOS. Without infModal, or with unknown
// content, the result is schErro.
TSchemaCTe TDoxCTe::IdentificaSchemaModal(const QString& xml)
{
    const qsizetype i = xml.indexOf(QStringLiteral("<infModal"));
    const qsizetype f = i >= 0 ? xml.indexOf(QStringLiteral("</infModal>"), i) : -1;
    const QString modal = i >= 0 && f >= 0 ? xml.mid(i, f - i) : QString();
    static const struct {
        const char* marca;
        TSchemaCTe schema;
    } tabela[] = {
        {"<rodo>", TSchemaCTe::schcteModalRodoviario},
        {"<rodoOS>", TSchemaCTe::schcteModalRodoviarioOS},
        {"<aereo>", TSchemaCTe::schcteModalAereo},
        {"<aquav>", TSchemaCTe::schcteModalAquaviario},
        {"<duto>", TSchemaCTe::schcteModalDutoviario},
        {"<ferrov>", TSchemaCTe::schcteModalFerroviario},
        {"<multimodal>", TSchemaCTe::schcteMultiModal},
    };
    for (const auto& t : tabela)
        if (modal.contains(QLatin1String(t.marca))) return t.schema;
    return TSchemaCTe::schErro;
}

QString TDoxCTe::GerarNomeArqSchema(TLayOutCTe layOut, double versao)
{
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(layOut));
    if (nome.isEmpty()) return QString();
    return LocalizarArquivoSchema(nome, versao);
}

QString TDoxCTe::GerarNomeArqSchemaModal(const QString& xml, double versao) const
{
    return GerarNomeArqSchemaEvento(IdentificaSchemaModal(xml), versao);
}

// Only builds the name, without checking that the file exists. Folder C:/Schemas and version 4
// give C:/Schemas/, the schema name and then _v4.00.xsd.
QString TDoxCTe::GerarNomeArqSchemaEvento(TSchemaCTe schema, double versao) const
{
    if (versao == 0) return QString();
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta + SchemaCTeToStr(schema) + QStringLiteral("_v") + QString::number(versao, 'f', 2)
        + QStringLiteral(".xsd");
}

// With a tomador identified, the pieces add up to 35 digits: state 2, emission type 1, document
// 14, value 14, two ICMS marks of 1 each and day 2. The check digit makes 36.
QString TDoxCTe::GerarChaveContingencia(const TCTe& cte)
{
    // Tomador: o do CT-e OS, o identificado em toma4 ou a parte indicada em toma3.
    QString uf;
    int cMun = 0;
    QString documento;
    bool semTomador = false;
    if (cte.ide.mod == 67) {
        uf = cte.toma.enderToma.UF;
        cMun = cte.toma.enderToma.cMun;
        documento = cte.toma.CNPJCPF;
    } else if (!cte.ide.toma4.CNPJCPF.trimmed().isEmpty()) {
        uf = cte.ide.toma4.enderToma.UF;
        cMun = cte.ide.toma4.enderToma.cMun;
        documento = cte.ide.toma4.CNPJCPF;
    } else {
        switch (cte.ide.toma03.toma) {
        case TpcteTomador::tmRemetente:
            uf = cte.rem.enderReme.UF;
            cMun = cte.rem.enderReme.cMun;
            documento = cte.rem.CNPJCPF;
            break;
        case TpcteTomador::tmExpedidor:
            uf = cte.exped.enderExped.UF;
            cMun = cte.exped.enderExped.cMun;
            documento = cte.exped.CNPJCPF;
            break;
        case TpcteTomador::tmRecebedor:
            uf = cte.receb.enderReceb.UF;
            cMun = cte.receb.enderReceb.cMun;
            documento = cte.receb.CNPJCPF;
            break;
        case TpcteTomador::tmDestinatario:
            uf = cte.dest.enderDest.UF;
            cMun = cte.dest.enderDest.cMun;
            documento = cte.dest.CNPJCPF;
            break;
        default: semTomador = true; break;
        }
    }
    const bool exterior = uf.trimmed().toUpper() == QLatin1String("EX");

    QString chave;
    // A municipality code starts with its state code, so 3550308 yields 35. A tomador abroad gets
    // 99 here and fourteen zeros as the document below.
    if (!semTomador) chave += exterior ? QStringLiteral("99") : QString::number(cMun).left(2);
    switch (cte.ide.tpEmis) {
    case TDoxTipoEmissao::teContingencia:
    case TDoxTipoEmissao::teDPEC: chave += QLatin1Char('2'); break;
    case TDoxTipoEmissao::teFSDA: chave += QLatin1Char('5'); break;
    default: chave += QLatin1Char('0'); break;
    }
    if (!semTomador)
        chave += exterior ? QString(14, QLatin1Char('0'))
                          : SomenteLetrasDigitos(documento).rightJustified(14, QLatin1Char('0'));
    // Two fixed decimals with the separator removed give the value in cents: 1234.56 becomes
    // 123456 and, padded, 00000000123456.
    QString valor = cte.vPrest.vTPrest.ParaTextoFixo(2);
    valor.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    chave += valor.rightJustified(14, QLatin1Char('0'));
    chave += cte.imp.ICMS.ICMS00.vICMS.EhZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += cte.imp.ICMS.ICMSOutraUF.vICMSOutraUF.EhZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += QString::number(cte.ide.dhEmi.date().day()).rightJustified(2, QLatin1Char('0'));

    // Modulo 11 with weights 2 to 9 repeating from the right, one for each of the 35 digits. A
    // remainder of 5 gives the digit 6; remainders 0 and 1 give 0, because 11 and 10 do not fit in
    // one digit.
    static const QString pesos = QStringLiteral("43298765432987654329876543298765432");
    int soma = 0;
    for (qsizetype i = 0; i < chave.size() && i < pesos.size(); ++i)
        soma += chave.at(i).digitValue() * pesos.at(i).digitValue();
    const int resto = soma % 11;
    chave += QString::number(resto <= 1 ? 0 : 11 - resto);
    return chave;
}

// Old replies are cleared first so that a failure below does not leave an earlier answer in place.
// Signing precedes validation because Validar prefers the signed text.
bool TDoxCTe::Enviar(const QString& ALote, bool Imprimir, bool ASincrono)
{
    m_WebServices->Enviar().Clear();
    m_WebServices->Retorno().Clear();
    const int n = m_Conhecimentos->Count();
    if (n <= 0) GerarErro(QStringLiteral("ERRO: Nenhum CT-e adicionado ao Lote"));
    if (ASincrono && n > 1)
        GerarErro(QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: ")
            + QString::number(n));
    if (!ASincrono && n > 50)
        GerarErro(QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: ")
            + QString::number(n));

    m_Conhecimentos->Assinar();
    m_Conhecimentos->Validar();

    const bool resultado = Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS
        ? m_WebServices->EnviaOS(ALote)
        : m_WebServices->Envia(ALote, ASincrono);

    // Printing follows the reply of each document and not resultado, so a batch with mixed answers
    // still prints the confirmed ones.
    if (m_DACTE && Imprimir) {
        for (int i = 0; i < m_Conhecimentos->Count(); ++i)
            if (m_Conhecimentos->Items(i).Confirmado()) m_Conhecimentos->Items(i).Imprimir();
    }
    return resultado;
}

// Works in two passes, completing all events and then sending them, so an exception while
// completing the last one comes before any request has gone out.
bool TDoxCTe::EnviarEvento(qint64 ALote)
{
    TEventoCTe& lote = *m_EventoCTe;
    const int n = lote.Evento.Count();
    if (n <= 0) GerarErro(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (n > 20)
        GerarErro(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ")
            + QString::number(n));

    TCTeEnvEvento& servico = m_WebServices->EnvEvento();
    servico.idLote = ALote;

    for (auto& item : lote.Evento) {
        TInfEvento& e = item.InfEvento;
        if (e.nSeqEvento == 0) e.nSeqEvento = 1;
        e.tpAmb = Configuracoes().WebServices().Ambiente();
        // With no documents loaded there is nothing to complete from: the event goes as the caller
        // filled it, apart from the sequence and environment set above.
        if (m_Conhecimentos->Count() <= 0) continue;

        const QString chave = RetirarPrefixoChave(e.chCTe).trimmed();
        Conhecimento* doc = nullptr;
        // An event without a key takes the first loaded document. A given key is compared without
        // its prefix, the form NumID() returns.
        if (chave.isEmpty()) {
            doc = &m_Conhecimentos->Items(0);
        } else {
            for (int i = 0; i < m_Conhecimentos->Count() && !doc; ++i)
                if (m_Conhecimentos->Items(i).NumID() == chave) doc = &m_Conhecimentos->Items(i);
            if (!doc) GerarErro(QStringLiteral("Não existe CTe com a chave [") + chave + QStringLiteral("] carregado"));
        }
        if (!doc) continue; // a falha foi tratada pelo evento de log
        if (e.CNPJ.trimmed().isEmpty()) e.CNPJ = doc->CTe.Emit.CNPJCPF;
        if (chave.isEmpty()) e.chCTe = doc->NumID();

        // A cancellation needs the authorisation protocol: the event's own comes first, then the
        // one stored in the document, then a query. The query uses e.chCTe, so the key must be
        // filled before this step.
        if (e.tpEvento == TDoxTipoEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty()) {
            e.detEvento.nProt = doc->CTe.procCTe.nProt.trimmed();
            if (e.detEvento.nProt.isEmpty()) {
                // Sem protocolo guardado: pergunta à autorizadora.
                TCTeConsulta& consulta = m_WebServices->Consulta();
                consulta.SetCTeChave(e.chCTe);
                if (!consulta.Executar()) GerarErro(consulta.Mensagem);
                e.detEvento.nProt = consulta.Protocolo;
            }
        }
    }

    // O pedido leva um evento: cada evento do lote vai no seu próprio pedido,
    // para que só um evento de fato enviado receba o resultado.
    bool resultado = true;
    // Stops at the first failure: if the second of three events fails, the third is not sent and
    // the first keeps its result.
    for (int i = 0; i < n; ++i) {
        servico.IndiceEvento = i;
        if (!servico.Executar()) {
            GerarErro(servico.Mensagem);
            resultado = false;
            break;
        }
    }
    servico.IndiceEvento = 0;
    return resultado;
}

// Unlike Enviar, which just skips printing without a DACTE, a direct print request throws.
void TDoxCTe::ImprimirEvento()
{
    if (!m_DACTE) throw EDoxCTeException(QStringLiteral("Componente DACTE não associado."));
    m_DACTE->ImprimirEVENTO(nullptr);
}

void TDoxCTe::ImprimirEventoPDF()
{
    if (!m_DACTE) throw EDoxCTeException(QStringLiteral("Componente DACTE não associado."));
    m_DACTE->ImprimirEVENTOPDF();
}

} // namespace cte
