/*
 * Ties the loaded notes, events, printing and web services into one component. A batch goes
 * through size check, signing, validation and sending; events are completed from the loaded notes
 * before they are sent, and the web service objects keep the replies. Failures go through
 * GerarErro, and several paths are written for the case where it returns. The rest turns the
 * configuration into service addresses, versions and schema paths, and builds the digits of the
 * contingency barcode.
 */
#include "fiscal/nfe/DoxNFe.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/DoxDFeDANFeReport.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/nfe/pcnNFe.h"

namespace {
const QString NAME_SPACE_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

TDoxNFe::TDoxNFe()
    : TDoxDFe(TAdiarCriacao{})
{
    // Creation waits for this body because a virtual call made in the base constructor would not
    // reach CreateConfiguracoes of this class, and Configuracoes() casts to TConfiguracoesNFe.
    Criar();
    m_NotasFiscais = std::make_unique<TNotasFiscais>(this);
    m_EventoNFe = std::make_unique<TEventoNFe>();
    m_InutNFe = std::make_unique<TinutNFe>();
    m_WebServices = std::make_unique<TWebServices>(this);
}

TDoxNFe::~TDoxNFe()
{
    // The print is not owned and may outlive the component, so its back link is cleared while this
    // object is still whole.
    SetDANFE(nullptr);
    m_NotasFiscais.reset();
    m_EventoNFe.reset();
    m_InutNFe.reset();
    m_WebServices.reset();
}

void TDoxNFe::SetDANFE(TDoxDFeDANFeReport* danfe)
{
    if (danfe == m_DANFE) return;
    TDoxDFeDANFeReport* anterior = m_DANFE;
    m_DANFE = danfe;
    if (anterior && anterior->DoxNFe() == this) anterior->SetDoxNFe(nullptr);
    if (danfe) {
        // Uma impressão só serve a um componente por vez.
        if (danfe->DoxNFe() && danfe->DoxNFe() != this) danfe->DoxNFe()->SetDANFE(nullptr);
        // Linked last: the other component clears the print's back link only while it still points
        // there, and the test above would no longer find that component if the link were set
        // earlier.
        danfe->SetDoxNFe(this);
    }
}

TDoxDFeDANFeReport& TDoxNFe::DANFEObrigatorio()
{
    if (!m_DANFE) GerarErro(QStringLiteral("Componente DANFE não associado."));
    // Covers the case where GerarErro returns; without it the next line would dereference null.
    if (!m_DANFE) throw EDoxNFeException(QStringLiteral("Componente DANFE não associado."));
    return *m_DANFE;
}

void TDoxNFe::ImprimirEvento() { DANFEObrigatorio().ImprimirEVENTO(); }
void TDoxNFe::ImprimirEventoPDF() { DANFEObrigatorio().ImprimirEVENTOPDF(); }
void TDoxNFe::ImprimirInutilizacao() { DANFEObrigatorio().ImprimirINUTILIZACAO(); }
void TDoxNFe::ImprimirInutilizacaoPDF() { DANFEObrigatorio().ImprimirINUTILIZACAOPDF(); }

namespace {

void ConfereTamanhoLote(TDoxNFe& nfe, int quantidade)
{
    if (quantidade <= 0) nfe.GerarErro(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    if (quantidade > 50)
        nfe.GerarErro(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ")
            + QString::number(quantidade));
}

} // namespace

bool TDoxNFe::EnviarAssinadas(const QString& lote, bool sincrono, bool zipado)
{
    // Old replies are dropped before the size check, so a refused batch does not show the previous
    // result.
    m_WebServices->NFeRecepcao().Clear();
    m_WebServices->NFeRetRecepcao().Clear();
    ConfereTamanhoLote(*this, m_NotasFiscais->Count());
    for (int i = 0; i < m_NotasFiscais->Count(); ++i) {
        NotaFiscal& nota = m_NotasFiscais->Items(i);
        // A stored signed text is sent as it stands, even if the note's fields changed later; only
        // notes without one are signed here.
        if (!nota.XMLAssinadoUtf8().isEmpty()) continue;
        nota.Assinar();
        nota.Validar();
    }
    return m_WebServices->EnviarLote(lote, sincrono, zipado);
}

bool TDoxNFe::Enviar(const QString& lote, bool imprimir, bool sincrono, bool zipado)
{
    m_WebServices->NFeRecepcao().Clear();
    m_WebServices->NFeRetRecepcao().Clear();
    ConfereTamanhoLote(*this, m_NotasFiscais->Count());

    m_NotasFiscais->Assinar();
    // Validation follows signing because the NF-e schema requires the signature element.
    m_NotasFiscais->Validar();

    const bool resultado = m_WebServices->EnviarLote(lote, sincrono, zipado);

    // Printing depends on each note's Confirmada(), not on resultado, so in a batch of three with
    // one rejected the other two still print.
    if (imprimir && m_DANFE)
        for (int i = 0; i < m_NotasFiscais->Count(); ++i)
            if (m_NotasFiscais->Items(i).Confirmada()) m_NotasFiscais->Items(i).Imprimir();
    return resultado;
}

bool TDoxNFe::EnviarEvento(qint64 lote)
{
    const int quantidade = m_EventoNFe->Evento.Count();
    if (quantidade <= 0) GerarErro(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (quantidade > 20)
        GerarErro(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ")
            + QString::number(quantidade));

    m_WebServices->NFeEnvEvento().idLote = lote;

    for (TInfEventoCollectionItem& item : m_EventoNFe->Evento) {
        TInfEvento& inf = item.InfEvento;
        if (inf.nSeqEvento == 0) inf.nSeqEvento = 1;
        // Always overwritten from the configuration, unlike the fields below, which are filled
        // only when blank.
        inf.tpAmb = Configuracoes().WebServices().Ambiente();
        // With no notes loaded there is nothing to complete from, so the other fields go as the
        // caller filled them.
        if (m_NotasFiscais->Count() == 0) continue;

        NotaFiscal* nota = nullptr;
        const QString chave = RetirarPrefixoChave(inf.chNFe);
        if (chave.trimmed().isEmpty()) {
            nota = &m_NotasFiscais->Items(0);
        } else {
            for (int i = 0; i < m_NotasFiscais->Count() && !nota; ++i)
                if (m_NotasFiscais->Items(i).NumID() == chave) nota = &m_NotasFiscais->Items(i);
            if (!nota) {
                GerarErro(QStringLiteral("Não existe NFe com a chave [") + chave + QStringLiteral("] carregada"));
                // If GerarErro returns, nota is still null here, so the rest of the completion
                // must be skipped.
                continue;
            }
        }
        if (inf.CNPJ.trimmed().isEmpty()) inf.CNPJ = SomenteLetrasDigitos(nota->NFe().Emit.CNPJCPF);
        // Filled before the protocol step, since the consultation below searches by inf.chNFe.
        if (inf.chNFe.trimmed().isEmpty()) inf.chNFe = nota->NumID();

        if ((inf.tpEvento == TDoxTipoEvento::teCancelamento || inf.tpEvento == TDoxTipoEvento::teCancSubst)
            && inf.detEvento.nProt.trimmed().isEmpty()) {
            // A cancellation needs the authorisation protocol: the caller's comes first, then the
            // one stored in the note, and only then a web service query.
            inf.detEvento.nProt = nota->NFe().procNFe.nProt;
            if (inf.detEvento.nProt.trimmed().isEmpty()) {
                TNFeConsulta& consulta = m_WebServices->NFeConsulta();
                consulta.SetNFeChave(inf.chNFe);
                if (!consulta.Executar()) GerarErro(consulta.Mensagem);
                inf.detEvento.nProt = consulta.Protocolo;
            }
        }
    }

    TNFeEnvEvento& envio = m_WebServices->NFeEnvEvento();
    const bool resultado = envio.Executar();
    if (!resultado) GerarErro(envio.Mensagem);
    return resultado;
}

bool TDoxNFe::DistribuicaoDFe(int cUFAutor, const QString& CNPJCPF, const QString& ultNSU, const QString& NSU,
    const QString& chNFe)
{
    TDistribuicaoDFe& d = m_WebServices->DistribuicaoDFe();
    d.cUFAutor = cUFAutor;
    d.CNPJCPF = CNPJCPF;
    d.ultNSU = ultNSU;
    d.NSU = NSU;
    d.chNFe = chNFe;
    const bool resultado = d.Executar();
    if (!resultado) GerarErro(d.Mensagem);
    return resultado;
}

bool TDoxNFe::CstatConfirmada(int cStat)
{
    return cStat == 100 || cStat == 120 || cStat == 150;
}

bool TDoxNFe::CstatProcessado(int cStat)
{
    return CstatConfirmada(cStat);
}

bool TDoxNFe::CstatCancelada(int cStat)
{
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

bool TDoxNFe::EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int cUF)
{
    // Relies on TpcnVersaoDF being declared in ascending version order. At ve310 with cUF 13,
    // moNFCe gives false and any other model true.
    if (versao < TpcnVersaoDF::ve310) return false;
    if (versao == TpcnVersaoDF::ve310 && modelo == TpcnModeloDF::moNFCe) return cUF != 13;
    return true;
}

QString TDoxNFe::GerarNomeArqSchema(TLayOut layOut, double versao)
{
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(layOut));
    if (nome.isEmpty()) return QString();
    double v = versao;
    return LocalizarArquivoSchema(nome, v);
}

QString TDoxNFe::GerarNomeArqSchemaEvento(TSchemaNFe schema, double versao)
{
    if (versao == 0) return QString();
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    // The separator is added only when missing; an empty folder stays empty and yields a relative
    // name. Version 1 gives the ending _v1.00.xsd.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    QString nome = SchemaEventoToStr(schema);
    if (schema == TSchemaNFe::schEnvEPEC) nome += GetNomeModeloDFe();
    return pasta + nome + QStringLiteral("_v") + QString::number(versao, 'f', 2) + QStringLiteral(".xsd");
}

// Joins UF (2), emission type (1), recipient (14), total (14), ICMS flag (1), ST flag (1) and day
// (2) into 35 digits and appends the check digit. Changing a width would also shift the weights
// below.
QString TDoxNFe::GerarChaveContingencia(const TNFe& nfe) const
{
    const bool exterior = nfe.Dest.EnderDest.UF == QLatin1String("EX");
    QString uf;
    // Outside Brazil the code is 99; otherwise it is the first two digits of the municipality
    // code, so 3550308 gives 35. Outgoing notes use the recipient's, the others the issuer's.
    if (exterior)
        uf = QStringLiteral("99");
    else
        uf = QString::number(nfe.Ide.tpNF == TTipoNFe::tnSaida ? nfe.Dest.EnderDest.cMun : nfe.Emit.EnderEmit.cMun)
                 .left(2);
    uf = uf.rightJustified(2, QLatin1Char('0'));

    QString tpEmis = QStringLiteral("0");
    switch (nfe.Ide.tpEmis) {
    case TDoxTipoEmissao::teContingencia:
    case TDoxTipoEmissao::teFSDA:
    case TDoxTipoEmissao::teSVCAN:
    case TDoxTipoEmissao::teSVCRS: tpEmis = TipoEmissaoToStr(nfe.Ide.tpEmis); break;
    default: break;
    }

    const QString dest = exterior ? QString(14, QLatin1Char('0'))
                                  : SomenteLetrasDigitos(nfe.Dest.CNPJCPF).rightJustified(14, QLatin1Char('0'));

    // Centavos do total, metade para o par.
    const int64_t bruto = nfe.Total.ICMSTot.vNF.Bruto();
    // Bruto counts ten-thousandths: 12350 gives 123 and remainder 50, and the odd 123 goes up to
    // 124, while 12450 stays at 124.
    int64_t centavos = bruto / 100;
    const int64_t resto = bruto % 100;
    if (resto > 50 || (resto == 50 && (centavos % 2) != 0)) ++centavos;
    else if (resto < -50 || (resto == -50 && (centavos % 2) != 0)) --centavos;
    const QString total = QString::number(centavos).rightJustified(14, QLatin1Char('0'));

    const QString icms = nfe.Total.ICMSTot.vICMS.Bruto() != 0 ? QStringLiteral("1") : QStringLiteral("2");
    const QString st = nfe.Total.ICMSTot.vST.Bruto() != 0 ? QStringLiteral("1") : QStringLiteral("2");
    const QString dia = nfe.Ide.dEmi.toString(QStringLiteral("dd"));

    const QString base = uf + tpEmis + dest + total + icms + st + dia;
    // Ordered so that the last of the 35 digits (34 % 8 = 2) weighs 2 and the weights rise to 9
    // going left, then restart at 2.
    static const int pesos[] = {4, 3, 2, 9, 8, 7, 6, 5};
    int soma = 0;
    for (int i = 0; i < base.size(); ++i) soma += base.at(i).digitValue() * pesos[i % 8];
    const int resto11 = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit. A sum of 102 leaves 3,
    // so the digit is 8.
    const int dv = (resto11 == 0 || resto11 == 1) ? 0 : 11 - resto11;
    return base + QString::number(dv);
}

std::unique_ptr<TConfiguracoes> TDoxNFe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesNFe>(this);
}

QString TDoxNFe::GetNomeModeloDFe() const
{
    return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TDoxNFe::GetNameSpaceURI() const
{
    return NAME_SPACE_NFE;
}

QString TDoxNFe::NomeServicoToNomeSchema(const QString& servico) const
{
    bool ok = false;
    // An unknown service (ok false) and a layout without schema both end in an empty name, which
    // GerarNomeArqSchema takes as no schema.
    const TLayOut layOut = ServicoToLayOut(ok, servico);
    if (!ok) return QString();
    const TSchemaNFe schema = LayOutToSchema(layOut);
    if (schema == TSchemaNFe::schErro) return QString();
    return SchemaNFeToStr(schema);
}

void TDoxNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    const QStringList& sCC, const QStringList& Anexos, QIODevice* StreamNFe, const QString& NomeArq,
    const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(TStatusDoxNFe::stNFeEmail);
    try {
        TDoxDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusDoxNFe::stIdle);
        throw;
    }
    SetStatus(TStatusDoxNFe::stIdle);
}

void TDoxNFe::SetStatus(TStatusDoxNFe valor)
{
    if (valor == m_Status) return;
    // Changed before the callback, so a handler that reads Status() sees the new value.
    m_Status = valor;
    if (OnStatusChange) OnStatusChange();
}

QString TDoxNFe::UFDaSecao() const
{
    // The contingency authorities have their own table sections, so the emission form takes
    // precedence over the UF.
    switch (Configuracoes().Geral().FormaEmissao()) {
    case TDoxTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TDoxTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return Configuracoes().WebServices().UF();
    }
}

void TDoxNFe::LerServicoDeParams(TLayOut layOut, double& versao, QString& url, QString& servico,
    QString& soapAction)
{
    versao = VersaoDFToDbl(Configuracoes().Geral().VersaoDF());
    // Cleared first, so nothing the caller left in them can pass for a result of this lookup.
    url.clear();
    servico.clear();
    soapAction.clear();
    LerServicoIni(GetNomeModeloDFe(), UFDaSecao(), Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        versao, url, servico, soapAction);
}

QString TDoxNFe::LerVersaoDeParams(TLayOut layOut)
{
    const double versao = TDoxDFe::LerVersaoDeParams(GetNomeModeloDFe(), Configuracoes().WebServices().UF(),
        Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        VersaoDFToDbl(Configuracoes().Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}
