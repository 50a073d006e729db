// Tela das despesas (tela 15) pelas teclas: nova no caixa aberto, sem caixa,
// valor que não é número, edição, exclusão e restauração com auditoria, Esc.
#include "pos/view.despesa.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>

namespace despesas_tela_test {

namespace {

class TelaDespesas : public TesteVendas {
protected:
    TDespesaView* tela = nullptr;
    QList<int> impressos;
    void SetUp() override
    {
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::Despesas, CriaTela<TDespesaView>());
        TDespesaView::ImprimeComprovante() = [this](int id) { impressos << id; };
    }
    void TearDown() override
    {
        TDespesaView::ImprimeComprovante() = nullptr;
        DefineFabricaTela(TTelaId::Despesas, {});
        TesteVendas::TearDown();
    }
    QStringList Despesas()
    {
        return Linhas("SELECT DESCR, VALOR, ATIVO, ID_ABERTURA_CAIXA FROM DESPESAS ORDER BY ID");
    }
};

TEST_F(TelaDespesas, NovaEditarExcluirRestaurar)
{
    janela->TelaVoltar = TTelaId::Caixa;
    DefineFabricaTela(TTelaId::Caixa, CriaTela<TTelaVoltaVendas>());
    tela = Abre<TDespesaView>(TTelaId::Despesas);
    ASSERT_TRUE(tela);
    EXPECT_FALSE(tela->btnSalvar->isEnabled());
    EXPECT_FALSE(tela->btnEditar->isEnabled());

    // Descrição vazia: aviso da tela e a caixa pintada.
    Tecla(Qt::Key_F1);
    ASSERT_TRUE(tela->btnSalvar->isEnabled());
    EXPECT_EQ(tela->EditValor->text(), "0,00");
    EXPECT_FALSE(tela->PanelFiltros->isEnabled());
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe a descrição da despesa!"});
    EXPECT_EQ(CorFundo(tela->EditDescr), CorCampoInvalido);

    // "abc" vale 0 e o modelo recusa.
    dialogos.Limpa();
    tela->EditDescr->setText("gasolina");
    tela->EditValor->setText("abc");
    Tecla(Qt::Key_F3);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(Despesas().isEmpty());
    EXPECT_TRUE(tela->btnSalvar->isEnabled());

    dialogos.Limpa();
    tela->EditValor->setText("45,50");
    Tecla(Qt::Key_F3);
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
    EXPECT_EQ(Despesas(), QStringList{QStringLiteral("GASOLINA|45.5|true|%1").arg(caixa)});
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_EQ(tela->QtdRegistros, 1);
    EXPECT_FALSE(tela->btnSalvar->isEnabled());

    // Edição não imprime.
    Tecla(Qt::Key_F2);
    EXPECT_EQ(tela->EditDescr->text(), "GASOLINA");
    EXPECT_EQ(tela->EditValor->text(), "45,50");
    tela->EditValor->setText("50");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Despesas(), QStringList{QStringLiteral("GASOLINA|50|true|%1").arg(caixa)});
    EXPECT_EQ(impressos.size(), 1);

    // Excluir: pergunta, justificativa, auditoria; a lista fica vazia.
    dialogos.Limpa();
    const int antes = Auditoria().size();
    dialogos.RespondeConfirma(true).RespondeTexto("lançada em dobro");
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.toStdString(),
              "Confirma a EXCLUSÃO da despesa \"GASOLINA\", no valor de R$ 50,00?");
    const QString id = Linhas("SELECT ID FROM DESPESAS").value(0);
    EXPECT_EQ(Auditoria().value(antes), "DESPESAS|ATIVO|SIM|NÃO|EXCLUSÃO da Despesa Nº " + id +
                                            " - GASOLINA, valor R$ 50,00 - Justificativa: lançada em dobro");
    EXPECT_EQ(tela->QtdRegistros, 0);

    // Desligadas: editar desabilitado, F5 restaura.
    tela->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(tela->btnExcluir->Caption(), "Restaurar");
    ASSERT_EQ(tela->QtdRegistros, 1);
    EXPECT_FALSE(tela->btnEditar->isEnabled());
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("engano");
    Tecla(Qt::Key_F5);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.endsWith(
        "?\r\nEla volta a contar no caixa e nos relatórios."));
    EXPECT_EQ(Despesas().value(0).section('|', 2, 2), "true");

    // Esc editando cancela; navegando volta ao caixa.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Despesas);
    EXPECT_FALSE(tela->btnSalvar->isEnabled());
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    DefineFabricaTela(TTelaId::Caixa, {});
}

// Sem caixa aberto no terminal: o aviso do modelo e nada gravado.
TEST_F(TelaDespesas, SemCaixaAberto)
{
    banco.Executa("UPDATE ABERTURAS_CAIXAS SET ABERTO = FALSE");
    tela = Abre<TDespesaView>(TTelaId::Despesas);
    Tecla(Qt::Key_F1);
    tela->EditDescr->setText("luz");
    tela->EditValor->setText("10");
    Tecla(Qt::Key_F3);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).contains("PDV 3"));
    EXPECT_TRUE(Despesas().isEmpty());
    EXPECT_TRUE(impressos.isEmpty());
}

// Enter na lista edita a despesa em foco (o botão Editar habilitado);
// editando, Enter não salva nem cancela.
TEST_F(TelaDespesas, EnterEditaADespesaEmFoco)
{
    Insere(NoDiaDoEstado(
        QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                       "ATIVO) VALUES (1, %1, 1, 'PAPEL', 12, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
            .arg(caixa)));
    tela = Abre<TDespesaView>(TTelaId::Despesas);
    ASSERT_TRUE(tela);
    ASSERT_EQ(tela->QtdRegistros, 1);
    ASSERT_TRUE(tela->btnEditar->isEnabled());
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(tela->btnSalvar->isEnabled());
    EXPECT_EQ(tela->EditDescr->text(), "PAPEL");
    tela->EditDescr->setText("papel a4");
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(tela->btnSalvar->isEnabled());
    EXPECT_EQ(Despesas().value(0).section('|', 0, 0), "PAPEL");
}

} // namespace

}  // namespace despesas_tela_test
