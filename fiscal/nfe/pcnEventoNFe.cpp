/*
 * Supplies the texts and derived values behind an NF-e event: the description for an event type,
 * the test for tax reform events, and three getters of the event data classes. The getters compute
 * their answer on each call and store nothing back, so a later change to the key, the type or the
 * stored text shows up in the next read. Two of them treat an empty or zero field as "not
 * informed" and fall back to a fixed text or to the access key.
 */
#include "fiscal/nfe/pcnEventoNFe.h"

// Returns a reference to a function-local static, built on the first call and kept until the
// program ends, so callers may hold the reference.
const QString& CondicaoUsoCCe()
{
    // The adjacent literals are joined into one string with nothing added between them. The space
    // at the end of each piece is what separates the words: without it, "de 15 de " and "dezembro"
    // would run together.
    static const QString texto = QStringLiteral(
        "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
        "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento "
        "fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do "
        "imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou "
        "da prestacao; II - a correcao de dados cadastrais que implique mudanca do remetente ou do "
        "destinatario; III - a data de emissao ou de saida.");
    return texto;
}

// Types that differ only by variant share one text, for example tePedProrrog1 and tePedProrrog2.
// Some texts are written without accents and others with them, so keep each spelling as it is when
// editing.
QString DescricaoEventoNFe(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCCe: return QStringLiteral("Carta de Correcao");
    case E::teCancelamento: return QStringLiteral("Cancelamento");
    case E::teManifDestConfirmacao: return QStringLiteral("Confirmacao da Operacao");
    case E::teManifDestCiencia: return QStringLiteral("Ciencia da Operacao");
    case E::teManifDestDesconhecimento: return QStringLiteral("Desconhecimento da Operacao");
    case E::teManifDestOperNaoRealizada: return QStringLiteral("Operacao nao Realizada");
    case E::teEncerramento: return QStringLiteral("Encerramento");
    case E::teEPEC:
    case E::teEPECNFe: return QStringLiteral("EPEC");
    case E::teInclusaoCondutor: return QStringLiteral("Inclusao Condutor");
    case E::teMultiModal: return QStringLiteral("Registro Multimodal");
    case E::teRegistroPassagem: return QStringLiteral("Registro de Passagem");
    case E::teRegistroPassagemBRId: return QStringLiteral("Registro de Passagem BRId");
    case E::teRegistroCTe: return QStringLiteral("CT-e Autorizado para NF-e");
    case E::teRegistroPassagemNFeCancelado: return QStringLiteral("Registro de Passagem para NF-e Cancelado");
    case E::teRegistroPassagemNFeRFID: return QStringLiteral("Registro de Passagem para NF-e RFID");
    case E::teCTeCancelado: return QStringLiteral("CT-e Cancelado");
    case E::teMDFeCancelado:
    case E::teMDFeCancelado2: return QStringLiteral("MDF-e Cancelado");
    case E::teVistoriaSuframa: return QStringLiteral("Vistoria SUFRAMA");
    case E::tePedProrrog1:
    case E::tePedProrrog2: return QStringLiteral("Pedido de Prorrogacao");
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2: return QStringLiteral("Cancelamento de Pedido de Prorrogacao");
    case E::teEventoFiscoPP1:
    case E::teEventoFiscoPP2:
    case E::teEventoFiscoCPP1:
    case E::teEventoFiscoCPP2: return QStringLiteral("Evento Fisco");
    case E::teRegistroPassagemNFe: return QStringLiteral("Registro de Passagem NF-e");
    case E::teConfInternalizacao: return QStringLiteral("Confirmacao de Internalizacao da Mercadoria na SUFRAMA");
    case E::teCTeAutorizado: return QStringLiteral("CT-e Autorizado");
    case E::teMDFeAutorizado:
    case E::teMDFeAutorizado2: return QStringLiteral("MDF-e Autorizado");
    case E::teCancSubst: return QStringLiteral("Cancelamento por substituicao");
    case E::teComprEntrega: return QStringLiteral("Comprovante de Entrega do CT-e");
    case E::teComprEntregaNFe: return QStringLiteral("Comprovante de Entrega da NF-e");
    case E::teCancComprEntregaNFe: return QStringLiteral("Cancelamento Comprovante de Entrega da NF-e");
    case E::teAtorInteressadoNFe: return QStringLiteral("Ator interessado na NF-e");
    case E::teInsucessoEntregaNFe: return QStringLiteral("Insucesso na Entrega da NF-e");
    case E::teCancInsucessoEntregaNFe: return QStringLiteral("Cancelamento Insucesso na Entrega da NF-e");
    case E::teConcFinanceira: return QStringLiteral("ECONF");
    case E::teCancConcFinanceira: return QStringLiteral("Cancelamento Conciliação Financeira");
    case E::teCancGenerico: return QStringLiteral("Cancelamento de Evento");
    case E::tePagIntegLibCredPresAdq:
        return QStringLiteral("Informação de efetivo pagamento integral para liberar crédito presumido do adquirente");
    case E::teImporALCZFM: return QStringLiteral("Importação em ALC/ZFM não convertida em isenção");
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        return QStringLiteral("Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor");
    case E::teFornecNaoRealizPagAntec: return QStringLiteral("Fornecimento não realizado com pagamento antecipado");
    case E::teSolicApropCredPres: return QStringLiteral("Solicitação de Apropriação de crédito presumido");
    case E::teDestItemConsPessoal: return QStringLiteral("Destinação de item para consumo pessoal");
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        return QStringLiteral("Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente");
    case E::teAceiteDebitoApuracaoNotaCredito:
        return QStringLiteral("Aceite de débito na apuração por emissão de nota de crédito");
    case E::teImobilizacaoItem: return QStringLiteral("Imobilização de Item");
    case E::teSolicApropCredCombustivel: return QStringLiteral("Solicitação de Apropriação de Crédito de Combustível");
    case E::teSolicApropCredBensServicos:
        return QStringLiteral(
            "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente");
    case E::teManifPedTransfCredIBSSucessao:
        return QStringLiteral("Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão");
    case E::teManifPedTransfCredCBSSucessao:
        return QStringLiteral("Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão");
    case E::teAtualizacaoDataPrevisaoEntrega: return QStringLiteral("Atualização da Data de Previsão de Entrega");
    // Reached by teNaoMapeado and by any type without a case above. Because of this default, a
    // newly added type quietly yields an empty string until it gets its own case.
    default: return QString();
    }
}

// Tests a range, both ends included, instead of listing the types. It relies on the numeric order
// of TDoxTipoEvento: a type given a value between the two bounds counts as a reform event, and one
// placed outside does not.
bool EventoReformaTributaria(TDoxTipoEvento tipo)
{
    const auto v = int(tipo);
    return v >= int(TDoxTipoEvento::tePagIntegLibCredPresAdq)
        && v <= int(TDoxTipoEvento::teAtualizacaoDataPrevisaoEntrega);
}

// The fallback is chosen on reading and m_xCondUso stays empty, so setting an empty text brings
// the standard wording back.
QString TDetEvento::xCondUso() const
{
    return m_xCondUso.isEmpty() ? CondicaoUsoCCe() : m_xCondUso;
}

// A stored value wins over the key. With m_cOrgao at 0 and a chNFe starting with "3524", the
// result is 35.
int TInfEvento::cOrgao() const
{
    if (m_cOrgao != 0) return m_cOrgao;
    bool ok = false;
    const QString uf = chNFe.left(2);
    // left(2) returns fewer characters for a short or empty key, so the size is tested before
    // at(0) and at(1) are read. The digit tests are needed because toInt alone would accept a sign
    // or a space, turning "+5" into 5.
    if (uf.size() != 2 || !uf.at(0).isDigit() || !uf.at(1).isDigit()) return 0;
    const int v = uf.toInt(&ok);
    return ok ? v : 0;
}

// Derived from tpEvento on every call, so the code cannot drift from the type.
QString TInfEvento::TipoEvento() const
{
    return TipoEventoToStr(tpEvento);
}
