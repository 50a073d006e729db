/*
 * Searches the carriers found in earlier invoices and hands the chosen one over in Transportadora,
 * on top of the shared search dialog.
 */
#include "issuing/nfe/view.nf_transportadora_busca.h"

#include "issuing/nfe/model.nf.h"

#include <QLineEdit>
#include <QStandardItemModel>

TBuscaTransportadoraView::TBuscaTransportadoraView(QWidget* pai)
    : TBuscaBaseView(pai, QStringLiteral("BuscaTransportadoraView"), QStringLiteral("Selecione a transportadora"), 30,
                     {{QStringLiteral("TRANSP_XNOME"), QStringLiteral("Nome / Razão"), 380, false},
                      {QStringLiteral("TRANSP_CNPJCPF"), QStringLiteral("CNPJ / CPF"), 130, true},
                      {QStringLiteral("TRANSP_XMUN"), QStringLiteral("Município"), 220, false},
                      {QStringLiteral("TRANSP_UF"), QStringLiteral("UF"), 40, true}},
                     true)
{
    resize(793, 500);
}

void TBuscaTransportadoraView::Pesquisa(const QString& texto)
{
    NovoNFModel()->getTransportadoras(*BufDados, texto.trimmed(), 30);
}

void TBuscaTransportadoraView::GuardaEscolha(int linha)
{
    // The registration number and address are read here although the grid has no column for them,
    // so the query behind Pesquisa must go on returning TRANSP_IE and TRANSP_XENDER. Valor finds
    // fields by name, so the order of the visible columns does not matter.
    Transportadora.CNPJCPF = Valor(linha, QStringLiteral("TRANSP_CNPJCPF"));
    Transportadora.IE = Valor(linha, QStringLiteral("TRANSP_IE"));
    Transportadora.XNome = Valor(linha, QStringLiteral("TRANSP_XNOME"));
    Transportadora.XEnder = Valor(linha, QStringLiteral("TRANSP_XENDER"));
    Transportadora.XMun = Valor(linha, QStringLiteral("TRANSP_XMUN"));
    Transportadora.UF = Valor(linha, QStringLiteral("TRANSP_UF"));
}
