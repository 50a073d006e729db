// Tela das despesas (tela 15) pelas teclas: nova no caixa aberto, sem caixa,
// valor que não é número, edição, exclusão e restauração com auditoria, Esc.
#include "pos/dbo.despesa.h"
#include "pos/dbo.despesa_grupo.h"
#include "pos/dbo.sangria.h"
#include "pos/model.despesa.h"
#include "pos/model.sangria.h"
#include "pos/view.despesa.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>

namespace despesas_tela_test {

namespace {

// Drives the expense screen with key presses and then checks the dialogs, the buttons and the rows
// left in the database. The fixture registers the screen's factory and swaps receipt printing for
// a lambda that records IDs, and teardown undoes both before the base class cleans up. Each test
// opens the screen itself, because some must first insert rows or close the register. The
// closed-register test also calls the models directly, to show that the refusal does not depend on
// the screen.
class TelaDespesas : public TesteVendas {
protected:
    TDespesaView* tela = nullptr;
    // IDs handed to the print hook, in call order. Nothing clears the list during a test, so its
    // size is the running total of receipts.
    QList<int> impressos;
    void SetUp() override
    {
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::Despesas, CriaTela<TDespesaView>());
        TDespesaView::ImprimeComprovante() = [this](int id) { impressos << id; };
    }
    void TearDown() override
    {
        // The lambda holds this fixture's address. Left in place, it would write into a destroyed
        // object when a later test saves an expense.
        TDespesaView::ImprimeComprovante() = nullptr;
        DefineFabricaTela(TTelaId::Despesas, {});
        TesteVendas::TearDown();
    }
    QStringList Despesas()
    {
        // There is no filter on ATIVO, so deleted expenses still show up here. Tests pick fields
        // by position in the '|' text, so changing the column order breaks them.
        return Linhas("SELECT DESCR, VALOR, ATIVO, ID_ABERTURA_CAIXA FROM DESPESAS ORDER BY ID");
    }
};

TEST_F(TelaDespesas, NovaEditarExcluirRestaurar)
{
    // The last Esc of this test must land on Caixa, so that screen needs a factory too.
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
    // Comparing the whole list also proves that the value, still 0,00, raised no second warning.
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe a descrição da despesa!"});
    EXPECT_EQ(CorFundo(tela->EditDescr), CorCampoInvalido);

    // "abc" vale 0 e o modelo recusa.
    dialogos.Limpa();
    tela->EditDescr->setText("gasolina");
    tela->EditValor->setText("abc");
    Tecla(Qt::Key_F3);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(Despesas().isEmpty());
    // A refused save stays in edit mode, which is why the value is corrected below without another
    // F1.
    EXPECT_TRUE(tela->btnSalvar->isEnabled());

    dialogos.Limpa();
    tela->EditValor->setText("45,50");
    Tecla(Qt::Key_F3);
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
    // The description typed in lower case is stored in upper case, and 45,50 reads back as 45.5.
    // The last field ties the expense to the open register.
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
    // Still the one receipt from the creation above; a second print would make this 2.
    EXPECT_EQ(impressos.size(), 1);

    // Excluir: pergunta, justificativa, auditoria; a lista fica vazia.
    dialogos.Limpa();
    // Size before the deletion, used below as the index of the first audit entry the deletion
    // adds, whatever earlier steps recorded.
    const int antes = Auditoria().size();
    // Both answers must be queued before the key press, since the dialogs come up while F5 is
    // being handled.
    dialogos.RespondeConfirma(true).RespondeTexto("lançada em dobro");
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.toStdString(),
              "Confirma a EXCLUSÃO da despesa \"GASOLINA\", no valor de R$ 50,00?");
    // The row can still be read after the deletion, because excluding only turns ATIVO off.
    const QString id = Linhas("SELECT ID FROM DESPESAS").value(0);
    EXPECT_EQ(Auditoria().value(antes), "DESPESAS|ATIVO|SIM|NÃO|EXCLUSÃO da Despesa Nº " + id +
                                            " - GASOLINA, valor R$ 50,00 - Justificativa: lançada em dobro");
    EXPECT_EQ(tela->QtdRegistros, 0);

    // Desligadas: editar desabilitado, F5 restaura.
    tela->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(tela->btnExcluir->Caption(), "Restaurar");
    ASSERT_EQ(tela->QtdRegistros, 1);
    EXPECT_FALSE(tela->btnEditar->isEnabled());
    // Without this, value(0) below would return the deletion question instead of the restore one.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("engano");
    Tecla(Qt::Key_F5);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.endsWith(
        "?\r\nEla volta a contar no caixa e nos relatórios."));
    // Sections count from 0, so 2 is ATIVO.
    EXPECT_EQ(Despesas().value(0).section('|', 2, 2), "true");

    // Esc editando cancela; navegando volta ao caixa.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Despesas);
    EXPECT_FALSE(tela->btnSalvar->isEnabled());
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    // TearDown resets only the Despesas factory, so this one is undone here.
    DefineFabricaTela(TTelaId::Caixa, {});
}

// A despesa e a sangria de um caixa já fechado não são editadas, excluídas
// nem restauradas: o modelo recusa, diz o caixa e o que fazer, e nada muda. A
// tela das despesas recusa antes de abrir a edição ou perguntar qualquer coisa.
TEST_F(TelaDespesas, CaixaFechadoNaoMudaDespesaNemSangria)
{
    const int grupo = int(banco.Inteiro("SELECT MIN(ID) FROM DESPESA_GRUPOS"));
    ASSERT_GT(grupo, 0);
    // Direct SQL lets a row start out inactive, which the restore cases need.
    const auto despesa = [&](bool ativa) {
        return Insere(QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, "
                                     "DATA, HORA, ATIVO) VALUES (%1, %2, 1, 'GASOLINA', 30, CURRENT_DATE, CURRENT_TIME, "
                                     "%3) RETURNING ID")
                          .arg(grupo)
                          .arg(caixa)
                          .arg(ativa ? "TRUE" : "FALSE"));
    };
    const auto sangria = [&](bool ativa) {
        return Insere(QStringLiteral("INSERT INTO SANGRIAS (ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                                     "ATIVO) VALUES (%1, 1, 'DEPOSITO', 40, CURRENT_DATE, CURRENT_TIME, %2) RETURNING ID")
                          .arg(caixa)
                          .arg(ativa ? "TRUE" : "FALSE"));
    };
    const int despesaAtiva = despesa(true), despesaExcluida = despesa(false);
    const int sangriaAtiva = sangria(true), sangriaExcluida = sangria(false);
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET ABERTO = FALSE, DATA_FECHAMENTO = CURRENT_DATE, "
                                 "HORA_FECHAMENTO = CURRENT_TIME WHERE ID = %1")
                      .arg(caixa));
    // A second register is opened on the same terminal, so the refusals below come from the row's
    // own closed register and not from the lack of an open one.
    const int aberto = AbreCaixa(3);
    const auto linhas = [&] {
        // Snapshot of both tables. The letter separates an expense from a withdrawal with the same
        // ID, 0 fills the group that withdrawals lack, and the fixed order makes two snapshots
        // comparable.
        return Linhas("SELECT 'D', ID, ID_GRUPO, DESCR, VALOR, ATIVO, ID_ABERTURA_CAIXA FROM DESPESAS UNION ALL "
                      "SELECT 'S', ID, 0, DESCR, VALOR, ATIVO, ID_ABERTURA_CAIXA FROM SANGRIAS ORDER BY 1, 2");
    };
    const QStringList antes = linhas();

    // Each mode gets a row in the state it normally acts on: active for edit and delete, inactive
    // for restore.
    const struct {
        const char* nome;
        bool ehDespesa;
        int modo; // 2 edição, 3 exclusão, 4 restauração
        int id;
    } casos[] = {
        {"despesa editada", true, 2, despesaAtiva},   {"despesa excluída", true, 3, despesaAtiva},
        {"despesa restaurada", true, 4, despesaExcluida}, {"sangria editada", false, 2, sangriaAtiva},
        {"sangria excluída", false, 3, sangriaAtiva}, {"sangria restaurada", false, 4, sangriaExcluida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        bool salvo = true;
        if (c.ehDespesa) {
            auto g = NovoDespesaGrupo();
            g->SetID(grupo);
            auto d = NovoDespesa();
            d->SetID(c.id);
            d->SetGrupo(g);
            d->SetDESCR(QStringLiteral("GASOLINA COMUM"));
            // The value 99 differs from the stored 30, as the description does, so an edit that
            // slipped through would change the snapshot.
            d->SetVALOR(Currency(99));
            salvo = NovoDespesaModel()->DefinirModo(c.modo).DefinirDespesa(d).salvar();
        } else {
            auto s = NovoSangria();
            s->SetID(c.id);
            s->SetDESCR(QStringLiteral("DEPOSITO NO BANCO"));
            s->SetVALOR(Currency(99));
            salvo = NovoSangriaModel()->DefinirModo(c.modo).DefinirSangria(s).salvar();
        }
        EXPECT_FALSE(salvo);
        ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
        const QString aviso = dialogos.Avisos().value(0);
        EXPECT_TRUE(aviso.contains(QStringLiteral("caixa nº %1 (PDV 3), FECHADO em ").arg(caixa))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("A correção entra no caixa aberto"))) << aviso.toStdString();
        EXPECT_EQ(linhas(), antes);
    }

    // Pela tela: editar e excluir a despesa do caixa fechado param no aviso,
    // sem pergunta nem justificativa (uma pergunta sem resposta preparada
    // falha o teste).
    tela = Abre<TDespesaView>(TTelaId::Despesas);
    ASSERT_TRUE(tela);
    // Two expenses exist, but the list starts with active ones only.
    ASSERT_EQ(tela->QtdRegistros, 1);
    for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F5}) {
        dialogos.Limpa();
        Tecla(tecla);
        // Counts dialogs of every type, so a question shown before the warning would make this 2
        // and fail.
        ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_TRUE(dialogos.Avisos().value(0).contains(QStringLiteral("FECHADO"))) << dialogos.Avisos().value(0).toStdString();
        EXPECT_FALSE(tela->btnSalvar->isEnabled());
        EXPECT_EQ(linhas(), antes);
    }
    // A correção: uma despesa nova, no caixa aberto.
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    tela->EditDescr->setText("gasolina devolvida");
    tela->EditValor->setText("5");
    Tecla(Qt::Key_F3);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    // Counting by the new register proves the correction did not go to the closed one.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM DESPESAS WHERE ID_ABERTURA_CAIXA = %1").arg(aberto)),
              QStringList{"1"});
}

// Sem caixa aberto no terminal: o aviso do modelo e nada gravado.
TEST_F(TelaDespesas, SemCaixaAberto)
{
    // With no WHERE, this closes every register, so terminal 3 has none open. F1 still opens the
    // form; the refusal comes on saving.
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
    // Inserted before the screen opens, so the first load already lists it and Enter has a row in
    // focus.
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
    // The text now differs from the stored one: had the second Enter saved, the row would no
    // longer read PAPEL, and had it cancelled, Salvar would be disabled.
    tela->EditDescr->setText("papel a4");
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(tela->btnSalvar->isEnabled());
    EXPECT_EQ(Despesas().value(0).section('|', 0, 0), "PAPEL");
}

} // namespace

}  // namespace despesas_tela_test
