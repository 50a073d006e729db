// Tela das contas à pagar (tela 28) e a janela de detalhes, pelas teclas.
#include "pos/model.conta_pagar.h"
#include "pos/view.contas_pagar.h"
#include "pos/view.contas_pagar_detalhe.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"
#include "tests/support/FusoDaMaquina.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeZone>

namespace contas_pagar_tela_test {

namespace {

class TelaContasPagar : public TesteVendas {
protected:
    TContasPagarView* tela = nullptr;
    void SetUp() override
    {
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::ContasPagar, CriaTela<TContasPagarView>());
        DefineFabricaTela(TTelaId::Inicio, CriaTela<TTelaVoltaVendas>());
    }
    void TearDown() override
    {
        TContasPagarView::Detalha() = nullptr;
        DefineFabricaTela(TTelaId::ContasPagar, {});
        DefineFabricaTela(TTelaId::Inicio, {});
        TesteVendas::TearDown();
    }
};

// Nova com "Repetir +2" a partir de 31/01: três vencimentos (31/01, último de
// fevereiro, 31/03); marcar soma o selecionado; Vencidas; pagar vira despesa.
TEST_F(TelaContasPagar, RepetirMarcarPagar)
{
    tela = Abre<TContasPagarView>(TTelaId::ContasPagar);
    ASSERT_TRUE(tela);
    const int ano = HojeNoEstado().year() + 1;
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(tela->ComboBoxRepetir->isEnabled());
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe a descrição da conta à pagar!"});
    tela->EditDescr->setText("aluguel");
    tela->EditValor->setText("1.500,50");
    tela->dtpVencimento->setDate(QDate(ano, 1, 31));
    tela->ComboBoxRepetir->setCurrentIndex(2);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Linhas("SELECT DESCR, VALOR, VENCIMENTO FROM CONTAS_PAGAR ORDER BY VENCIMENTO"),
              (QStringList{QStringLiteral("ALUGUEL|1500.5|%1-01-31").arg(ano),
                           QDate(ano, 2, 1).addMonths(1).addDays(-1).toString(Qt::ISODate).prepend("ALUGUEL|1500.5|"),
                           QStringLiteral("ALUGUEL|1500.5|%1-03-31").arg(ano)}));
    EXPECT_FALSE(tela->btnSalvar->isEnabled());

    // O período de janeiro do ano que vem mostra uma; marcar soma.
    tela->dtpInicio->setDate(QDate(ano, 1, 1));
    tela->dtpFim->setDate(QDate(ano, 3, 31));
    ASSERT_EQ(tela->QtdRegistros, 3);
    EXPECT_EQ(tela->LabelTotal->text(), "R$ 4.501,50");
    tela->MarcaLinha(0);
    tela->MarcaLinha(2);
    EXPECT_EQ(tela->LabelSelecionado->text(), "R$ 3.001,00");
    // Editar não repete.
    Tecla(Qt::Key_F2);
    EXPECT_FALSE(tela->ComboBoxRepetir->isEnabled());
    Tecla(Qt::Key_F4);

    // Vencidas: nenhuma destas.
    tela->btnVencidasClick();
    EXPECT_EQ(tela->QtdRegistros, 0);
    EXPECT_EQ(tela->LabelTitulo->text(), "Contas à Pagar (vencidas):");
    tela->btnPeriodoClick();
    ASSERT_EQ(tela->QtdRegistros, 3);

    // Pagar a primeira: pergunta com o total, vira despesa, sai da lista.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    tela->btnPagarClick();
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.toStdString(),
              "Pagar \"ALUGUEL\", no valor de R$ 1.500,50?\rA conta vira despesa no caixa e sai da lista.");
    EXPECT_EQ(tela->QtdRegistros, 2);
    EXPECT_EQ(Linhas("SELECT VALOR FROM DESPESAS"), QStringList{"1500.5"});

    // Excluir pergunta pelos detalhes.
    int detalhe = 0;
    NovoContaPagarModel()->salvarDetalhe(1, 0, VendasTela::Inteiro(tela->BufDados, 0, "ID"), "x", Currency(1),
                                         HojeNoEstado(), detalhe);
    tela->btnPeriodoClick();
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.Ultimo().Texto.toStdString(),
              "Esta conta possui 1 detalhe(s), que também serão excluídos.\rDeseja realmente excluir a conta selecionada?");

    // Esc volta ao início.
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

// Janela de detalhes: legenda com as somas; valor 0, negativo e texto
// recusados; a linha da conta não se edita nem se exclui aqui.
TEST_F(TelaContasPagar, JanelaDeDetalhes)
{
    auto c = NovoContaPagar();
    c->SetDESCR("energia");
    c->SetVALOR(Currency(1000));
    c->SetVENCIMENTO(HojeNoEstado());
    int conta = 0;
    ASSERT_TRUE(NovoContaPagarModel()->DefinirModo(1).DefinirConta(c).salvar(conta));
    TContasPagarDetalheView dlg;
    dlg.IDConta = conta;
    dlg.show();
    QCoreApplication::processEvents();
    for (const char* v : {"0,00", "-5", "abc"}) {
        dialogos.Limpa();
        QTest::keyClick(&dlg, Qt::Key_F1);
        dlg.EditDescr->setText("multa");
        dlg.EditValor->setText(QString::fromUtf8(v));
        QTest::keyClick(&dlg, Qt::Key_F3);
        EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe um valor maior que zero para o detalhe!"}) << v;
        QTest::keyClick(&dlg, Qt::Key_Escape);
    }
    EXPECT_FALSE(dlg.Alterou);
    QTest::keyClick(&dlg, Qt::Key_F1);
    dlg.EditDescr->setText("juros");
    dlg.EditValor->setText("15,50");
    QTest::keyClick(&dlg, Qt::Key_F3);
    EXPECT_TRUE(dlg.Alterou);
    EXPECT_EQ(dlg.windowTitle(), "Detalhes da Conta: ENERGIA   -   Conta: R$ 1.000,00   +   Detalhes: R$ 15,50   =   "
                                 "Total: R$ 1.015,50");
    // Primeira linha é a da conta.
    dialogos.Limpa();
    VendasTela::PosicionaLinha(dlg.DBGridDados, 0);
    QTest::keyClick(&dlg, Qt::Key_F2);
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_EQ(dialogos.Avisos(), (QStringList{"A conta à pagar é editada na tela de Contas à Pagar, não aqui!",
                                              "A conta à pagar é excluída na tela de Contas à Pagar, não aqui!"}));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

// Enter na lista abre os detalhes da conta em foco; editando, não.
TEST_F(TelaContasPagar, EnterDetalhaAContaEmFoco)
{
    const QDate hoje = HojeNoEstado();
    const int conta = Insere(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO) VALUES ('AGUA', 80, "
                                            "'%1') RETURNING ID")
                                 .arg(hoje.toString(Qt::ISODate)));
    QList<int> detalhadas;
    TContasPagarView::Detalha() = [&](int id) {
        detalhadas << id;
        return false;
    };
    tela = Abre<TContasPagarView>(TTelaId::ContasPagar);
    ASSERT_TRUE(tela);
    ASSERT_EQ(tela->QtdRegistros, 1);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(detalhadas, QList<int>{conta});
    Tecla(Qt::Key_F2);
    ASSERT_TRUE(tela->btnSalvar->isEnabled());
    Tecla(Qt::Key_Return);
    EXPECT_EQ(detalhadas, QList<int>{conta});
}

// A cor de vencida segue o dia do estado da empresa (Acre), não o da máquina:
// a conta de ontem lá está vencida e a de hoje lá não, em qualquer fuso.
TEST_F(TelaContasPagar, VencidaPeloDiaDoEstado)
{
    Config->SetUF(QStringLiteral("AC"));
    tela = Abre<TContasPagarView>(TTelaId::ContasPagar);
    ASSERT_TRUE(tela);
    auto* delegado = dynamic_cast<VendasTela::TDelegadoVendas*>(tela->DBGridDados->itemDelegate());
    ASSERT_TRUE(delegado && delegado->CorLinha);
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const QDate hoje = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("America/Rio_Branco")).date();
        banco.Executa(QStringLiteral("DELETE FROM CONTAS_PAGAR"));
        for (const QDate& vencimento : {hoje.addDays(-1), hoje})
            Insere(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO) VALUES ('CONTA', 10, '%1') "
                                  "RETURNING ID")
                       .arg(vencimento.toString(Qt::ISODate)));
        tela->dtpInicio->setDate(hoje.addDays(-40));
        tela->dtpFim->setDate(hoje.addDays(40));
        tela->FiltroChange();
        ASSERT_EQ(tela->QtdRegistros, 2);
        EXPECT_EQ(delegado->CorLinha(0).Fundo, QColor(245, 169, 169)); // ontem: vencida
        EXPECT_EQ(delegado->CorLinha(1).Fundo, QColor(239, 251, 239)); // hoje: em dia
    }
}

} // namespace

}  // namespace contas_pagar_tela_test
