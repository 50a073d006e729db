/*
 * Supplies the shared search window with the CEST columns, query and empty-table notice, and keeps
 * the COD of the chosen row.
 */
#include "masterdata/view.busca_cest.h"

#include "masterdata/controller.fiscal.h"

#include <QStandardItemModel>

// The final false lifts the two-byte minimum, so a single character already searches.
TBuscaCestView::TBuscaCestView(QWidget* pai)
    : TBuscaBaseView(pai, QStringLiteral("BuscaCestView"), QStringLiteral("Selecione o cest..."), 60,
                     {{QStringLiteral("NCM"), QStringLiteral("NCM"), 160, true},
                      {QStringLiteral("COD"), QStringLiteral("CEST"), 80, true},
                      {QStringLiteral("DESCR"), QStringLiteral("Descrição"), -263, false}},
                     false)
{
    DefineTamanhoGrade(860, 380);
}

void TBuscaCestView::Pesquisa(const QString& texto)
{
    NovoFiscalController()->DefinirBusca(texto).getCEST(*BufDados);
}

void TBuscaCestView::GuardaEscolha(int linha)
{
    // Reads by field name, so the column order on screen does not matter.
    CodigoSelecionado = Valor(linha, QStringLiteral("COD"));
}

QString TBuscaCestView::AvisoTabelaVazia()
{
    if (!NovoFiscalController()->CESTVazio()) return QString();
    return TextoTabelaReferenciaVazia(QStringLiteral("CEST"));
}
