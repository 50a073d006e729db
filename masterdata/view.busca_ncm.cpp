/*
 * Supplies the shared search window with the NCM columns, query and empty-table notice, and keeps
 * the COD of the chosen row.
 */
#include "masterdata/view.busca_ncm.h"

#include "masterdata/controller.fiscal.h"

#include <QStandardItemModel>

// The final true asks for two bytes before searching; DESCR, being negative, stretches.
TBuscaNCMView::TBuscaNCMView(QWidget* pai)
    : TBuscaBaseView(pai, QStringLiteral("BuscaNCMView"), QStringLiteral("Selecione o NCM..."), 60,
                     {{QStringLiteral("COD"), QStringLiteral("NCM"), 80, true},
                      {QStringLiteral("DESCR"), QStringLiteral("Descrição"), -103, false}},
                     true)
{
    DefineTamanhoGrade(760, 380);
}

void TBuscaNCMView::Pesquisa(const QString& texto)
{
    NovoFiscalController()->DefinirBusca(texto.trimmed()).getNCM(*BufDados);
}

void TBuscaNCMView::GuardaEscolha(int linha)
{
    CodigoSelecionado = Valor(linha, QStringLiteral("COD"));
}

QString TBuscaNCMView::AvisoTabelaVazia()
{
    // An empty string keeps the notice hidden.
    if (!NovoFiscalController()->NCMVazio()) return QString();
    return TextoTabelaReferenciaVazia(QStringLiteral("NCM"));
}
