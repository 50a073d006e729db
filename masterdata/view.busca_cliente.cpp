#include "masterdata/view.busca_cliente.h"

#include "masterdata/model.cliente.h"

#include <QStandardItemModel>

TBuscaClienteView::TBuscaClienteView(QWidget* pai)
    : TBuscaBaseView(pai, QStringLiteral("BuscaClienteView"), QStringLiteral("Selecione o cliente"), 20,
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 60, true},
                      {QStringLiteral("RAZAO"), QStringLiteral("Razão"), 450, false},
                      {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia"), 400, false},
                      {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 110, true}},
                     true)
{
    resize(1043, 500);
}

void TBuscaClienteView::Pesquisa(const QString& texto)
{
    auto filtro = NovoCliente();
    filtro->SetATIVO(true);
    filtro->SetID(0);
    NovoClienteModel()
        ->DefinirCliente(filtro)
        .DefinirBusca(texto.trimmed())
        .get(*BufDados, {QStringLiteral("ID"), QStringLiteral("RAZAO"), QStringLiteral("FANTASIA"),
                         QStringLiteral("DOCUMENTO")});
}

void TBuscaClienteView::GuardaEscolha(int linha)
{
    IDCliente = Valor(linha, QStringLiteral("ID")).toInt();
}
