/*
 * Runs the item screen of one table on top of TItensBaseView, adding the table's wording, its
 * print call and the pizza entry. FMesa is the shared key: SetID must store it before Iniciar,
 * because the title, the printout and the messages that name the table all read it. The pizza
 * entry looks up the configured product, lets the user assemble the pizza and hands the result to
 * AdicionaItem. Closing goes back to the table map.
 */
#include "restaurant/view.mesa_item.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "masterdata/model.produto.h"
#include "restaurant/cupom.restaurante.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/libTelaRestaurante.h"
#include "restaurant/restaurante.comum.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace RestauranteComum;

TMesaItemView::TMesaItemView(QWidget* dono)
    : TItensBaseView(dono)
{
    setObjectName(QStringLiteral("MesaItemView"));
    LabelTitulo->setText(QStringLiteral("Itens da Mesa:"));
    btnExcluir->SetCaption(QStringLiteral("F3 - Excluir"));
    GroupTotal->setTitle(QStringLiteral("Total da Mesa"));
    LabelTotal->setObjectName(QStringLiteral("LabelTotalMesa"));
    btnFechar->OnClick = [this] { btnFecharClick(); };
    // Marks construction as complete, so it stays the last step of the constructor.
    FConstruida = true;
}

void TMesaItemView::Iniciar()
{
    Atualiza();
    EditCod->setFocus();
}

QString TMesaItemView::Origem() const
{
    return QStringLiteral("Mesa ") + DoisDigitos(FMesa);
}

QString TMesaItemView::PerguntaExcluir(const QString& descr) const
{
    // The two-argument arg fills both markers in a single pass, so a description that itself
    // contains "%2" is shown as it is.
    return QStringLiteral("Deseja realmente excluir o item \"%1\" da mesa %2?").arg(descr, DoisDigitos(FMesa));
}

QString TMesaItemView::AvisoCaixaFechado(int pdv) const
{
    return QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de faturar a mesa!").arg(pdv);
}

QString TMesaItemView::AvisoVendaEmAndamento() const
{
    return QStringLiteral("Já existe uma venda em andamento no caixa deste terminal! Feche ou limpe essa venda antes de "
                          "faturar a mesa, senão os itens dos dois sairiam no mesmo cupom.");
}

QString TMesaItemView::PerguntaFaturar(int qtd, const QString& total) const
{
    return QStringLiteral("Deseja retirar os %1 item(ns) marcados da mesa %2 (R$ %3) e mandá-los para o caixa?")
        .arg(qtd)
        .arg(DoisDigitos(FMesa), total);
}

QString TMesaItemView::AvisoFaturamentoParou(int item, int faturados) const
{
    return QStringLiteral("O faturamento parou no item %1: %2 item(ns) já foram para o caixa e o resto continua na mesa. "
                          "Confira o carrinho do caixa antes de tentar de novo.")
        .arg(item)
        .arg(faturados);
}

QString TMesaItemView::AuditoriaFaturamento(int faturados, int pdv) const
{
    return QStringLiteral("%1 item(ns) da mesa %2 faturados no caixa (PDV %3)").arg(faturados).arg(DoisDigitos(FMesa)).arg(pdv);
}

void TMesaItemView::ImprimeItens()
{
    // With no item marked the method stops here, so ImprimeMesa is reached only when QtdMarcados
    // is not zero.
    if (QtdMarcados() == 0) {
        Aviso(QStringLiteral("btnImprimirClick"), __LINE__,
              QStringLiteral("Marque na coluna X os itens que devem sair na comanda!"));
        return;
    }
    CupomRestaurante::ImprimeMesa(FMesa, BufDados);
    EditCod->setFocus();
}

void TMesaItemView::MostraTitulo()
{
    TituloEstado(QStringLiteral("Mesa ") + DoisDigitos(FMesa));
}

// Adds a pizza as one item of the configured product, with the description and price that
// MontaPizza fills in. A missing code, a lookup without exactly one match, or MontaPizza returning
// false ends the method before AdicionaItem.
void TMesaItemView::AbrePizza()
{
    if (FOcupado) return;
    const QString cprod = Config->GetPizzaCProd();
    if (Tools->TextoVazio(cprod)) {
        Aviso(QStringLiteral("AbrePizza"), __LINE__,
              QStringLiteral("O produto usado nas pizzas ainda não foi configurado!") + QStringLiteral("\n") +
                  QStringLiteral("Informe o código dele em Configurações > Padrões > Pizza."));
        return;
    }
    // Set only after the configuration check, because that earlier return has no guard object to
    // clear the flag.
    FOcupado = true;
    // Clears FOcupado on each way out below, exceptions included, and puts the cursor back in the
    // code field. Without it an early return would leave the flag set and later AbrePizza calls
    // would stop at their first line.
    struct TLibera {
        TMesaItemView* v;
        ~TLibera()
        {
            v->FOcupado = false;
            v->EditCod->setFocus();
        }
    } libera{this};
    QStandardItemModel achados;
    NovoProdutoModel()->getPorCodigo(cprod, achados, QString());
    // Zero matches and two matches are both refused; with a repeated code, row 0 would be an
    // arbitrary product.
    if (achados.rowCount() != 1) {
        Aviso(QStringLiteral("AbrePizza"), __LINE__,
              QStringLiteral("O produto de código \"%1\", configurado para as pizzas, não foi encontrado no cadastro (pode "
                             "estar inativo, ou o código pode estar repetido em outro produto).")
                  .arg(cprod));
        return;
    }
    auto p = ProdutoDaLinha(achados, 0);
    QString descricao;
    Currency valor;
    if (!BuscasRestaurante::MontaPizza(this, descricao, valor, FMesa)) return;
    AdicionaItem(p, descricao, valor, Currency(-1));
}

void TMesaItemView::btnFecharClick()
{
    TelaRestaurante::AbreTela(TTelaId::Mesas, 0);
}
