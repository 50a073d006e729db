#include "masterdata/view.busca_cliente.h"

#include "masterdata/model.cliente.h"

#include <QStandardItemModel>

TBuscaClienteView::TBuscaClienteView(QWidget* pai)
    : TBuscaBaseView(pai, QStringLiteral("BuscaClienteView"), QStringLiteral("Selecione o cliente"), 20,
                     // A razão fica com o que sobra da largura: a grade cabe
                     // na janela (sem rolar para os lados) também numa tela
                     // de 1024 pontos.
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 60, true},
                      {QStringLiteral("RAZAO"), QStringLiteral("Razão"), -(60 + 300 + 140), false},
                      {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia"), 300, false},
                      {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 140, true}},
                     true)
{
    // Razão com pelo menos 300 pontos ao lado das outras colunas: a janela
    // fica larga (sem passar de uma tela de 1024) e a grade, sem barra para
    // os lados.
    DefineTamanhoGrade(60 + 300 + 300 + 140 + 40, 380);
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
