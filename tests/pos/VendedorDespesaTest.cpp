// Vendedores, grupos de despesas e despesas num banco embarcado de verdade.
#include "masterdata/model.vendedor.h"
#include "pos/model.despesa.h"
#include "pos/model.despesa_grupo.h"
#include "tests/pos/PosTeste.h"

#include <QStandardItemModel>
#include <QTableView>

namespace vendedor_despesa_test {

namespace {

class Vendedores : public TestePos {
protected:
    // Modes as used here: 1 inserts, 2 renames and 3 deactivates. The ID from salvar is copied out
    // even when saving fails, and is 0 if salvar left it alone.
    bool Salva(int modo, int id, const QString& nome, int* novoId = nullptr)
    {
        auto v = NovoVendedor();
        v->SetID(id);
        v->SetNOME(nome);
        int r = 0;
        const bool ok = NovoVendedorModel()->DefinirModo(modo).DefinirVendedor(v).salvar(r);
        if (novoId) *novoId = r;
        return ok;
    }
};

TEST_F(Vendedores, NomeNormalizadoERepetidoRecusadoMesmoInativo)
{
    int id = 0;
    ASSERT_TRUE(Salva(1, 0, QStringLiteral("  joão   da  silva "), &id));
    // Names are cut to 30 characters, so 40 letters are stored as 30 without any refusal.
    ASSERT_TRUE(Salva(1, 0, QString(40, QLatin1Char('x')), nullptr));
    // ID > 1 skips GERENTE, who already exists in the database with ID 1.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NOME, ATIVO FROM VENDEDORES WHERE ID > 1 ORDER BY ID")),
              (QStringList{QStringLiteral("JOÃO DA SILVA|true"), QString(30, QLatin1Char('X')) + QStringLiteral("|true")}));

    // Desativado continua contando para o nome repetido (sem caixa e acento).
    ASSERT_TRUE(Salva(3, id, QString()));
    EXPECT_FALSE(Salva(1, 0, QStringLiteral("Joao da Silva")));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Já existe um vendedor cadastrado com esse nome!")});
    // Renomear para o próprio nome passa.
    EXPECT_TRUE(Salva(2, id, QStringLiteral("joão da silva")));
    // GERENTE plus the two insertions; the refused duplicate added nothing, and renaming didn't
    // create a row.
    EXPECT_EQ(NovoVendedorModel()->Quantidade(), 3);
}

TEST_F(Vendedores, ChecagensDoSalvar)
{
    // Each row triggers one warning. The name check ignores case, so "gerente" collides with the
    // existing GERENTE, and deactivating ID 1 is refused although the ID is valid.
    const struct {
        int modo;
        int id;
        const char* nome;
        const char* aviso;
    } casos[] = {
        {1, 0, "", "Não foi informado o nome para salvar o vendedor!"},
        {2, 0, "X", "Não foi informado o ID para salvar o vendedor!"},
        {4, 0, "", "Não foi informado o ID para salvar o vendedor!"},
        {3, 1, "", "O vendedor \"GERENTE\" não pode ser excluído!"},
        {1, 0, "gerente", "Já existe um vendedor cadastrado com esse nome!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso);
        // Warnings accumulate between cases, and the comparison below expects the list to hold
        // just one.
        dialogos.Limpa();
        EXPECT_FALSE(Salva(c.modo, c.id, QString::fromUtf8(c.nome)));
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    // With no seller set, salvar returns false instead of working on an absent object.
    EXPECT_FALSE(NovoVendedorModel()->DefinirModo(1).salvar());
    // O GERENTE pode ser renomeado e continua protegido pelo ID.
    EXPECT_TRUE(Salva(2, 1, QStringLiteral("Dono")));
    // A single row also shows that none of the refused insertions above wrote anything.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NOME, ATIVO FROM VENDEDORES")), QStringList{QStringLiteral("DONO|true")});
}

TEST_F(Vendedores, FindBuscaEListaPorSituacao)
{
    int ana = 0, bia = 0;
    Salva(1, 0, QStringLiteral("Ana"), &ana);
    Salva(1, 0, QStringLiteral("Bia"), &bia);
    Salva(3, bia, QString());

    std::shared_ptr<IVendedor> v;
    // Searching by ID also finds deactivated sellers, so a caller has to look at ATIVO.
    NovoVendedorModel()->find(bia, v);
    EXPECT_EQ(v->GetID(), bia);
    EXPECT_EQ(v->GetNOME(), QStringLiteral("BIA"));
    EXPECT_FALSE(v->GetATIVO());
    // The pointer still holds BIA from the call above. An unknown ID must replace her with a blank
    // object, with ID 0 and active, and not leave the old data or a null pointer.
    NovoVendedorModel()->find(999, v);
    EXPECT_EQ(v->GetID(), 0);
    EXPECT_TRUE(v->GetNOME().isEmpty());
    EXPECT_TRUE(v->GetATIVO());

    QStandardItemModel dados;
    // An empty search brings the active sellers in name order: BIA, deactivated above, is missing.
    // The requested columns set the positions, so NOME is column 1.
    NovoVendedorModel()->DefinirBusca(QString()).getBusca(dados, {QStringLiteral("ID"), QStringLiteral("NOME")}, 30);
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.item(0, 1)->data(Qt::EditRole).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(dados.item(1, 1)->data(Qt::EditRole).toString(), QStringLiteral("GERENTE"));

    // Here the seller object serves as a filter: with ATIVO false, the list brings only the
    // inactive ones.
    auto inativos = NovoVendedor();
    inativos->SetATIVO(false);
    NovoVendedorModel()->DefinirVendedor(inativos).get(dados);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(dados.item(0, 1)->data(Qt::EditRole).toString(), QStringLiteral("BIA"));
}

// --- grupos de despesas --------------------------------------------------------

class GruposDespesas : public TestePos {
protected:
    // Same shape as the sellers' helper, but mode 3 removes the group for good instead of
    // deactivating it, which is why use by an expense matters.
    bool Salva(int modo, int id, const QString& descr, int* novoId = nullptr)
    {
        auto g = NovoDespesaGrupo();
        g->SetID(id);
        g->SetDESCR(descr);
        int r = 0;
        const bool ok = NovoDespesaGrupoModel()->DefinirModo(modo).DefinirGrupo(g).salvar(r);
        if (novoId) *novoId = r;
        return ok;
    }
};

TEST_F(GruposDespesas, GrupoPadraoEGrupoEmUsoNaoSaoExcluidos)
{
    int luz = 0;
    ASSERT_TRUE(Salva(1, 0, QStringLiteral("energia elétrica da loja e do depósito dos fundos"), &luz));
    // The cut at 30 characters falls right after "DO ", and the space left at the end is trimmed
    // too, giving 29 characters.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR FROM DESPESA_GRUPOS WHERE ID = %1").arg(luz)),
              QStringList{QStringLiteral("ENERGIA ELÉTRICA DA LOJA E DO")});
    const int caixa = AbreCaixa(3);
    // The expense is inserted as inactive on purpose: it still refers to the group and must
    // prevent the deletion.
    banco.Executa(NoDiaDoEstado(
        QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, "
                       "HORA, ATIVO) VALUES (%1, %2, 1, 'CONTA', 10, CURRENT_DATE, CURRENT_TIME, FALSE)")
            .arg(luz)
            .arg(caixa)));

    // Three refusals in a row: the default group with ID 1, the group in use, and a description
    // equal to the stored, shortened one once accents and case are ignored.
    EXPECT_FALSE(Salva(3, 1, QString()));
    EXPECT_FALSE(Salva(3, luz, QString()));
    EXPECT_FALSE(Salva(1, 0, QStringLiteral("Energia eletrica da loja e do")));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O grupo padrão não pode ser excluído!"),
                           QStringLiteral("Este grupo está em uso por uma ou mais despesas e não pode ser excluído!"),
                           QStringLiteral("Já existe um grupo cadastrado com essa descrição!")}));
    // The default group and the one created above; neither deletion nor the duplicate changed the
    // table.
    EXPECT_EQ(NovoDespesaGrupoModel()->Quantidade(), 2);

    // Renomear o padrão é permitido; um grupo sem despesas sai de verdade.
    EXPECT_TRUE(Salva(2, 1, QStringLiteral("Outros")));
    int limpeza = 0;
    ASSERT_TRUE(Salva(1, 0, QStringLiteral("Limpeza"), &limpeza));
    EXPECT_TRUE(Salva(3, limpeza, QString()));
    QStandardItemModel dados;
    NovoDespesaGrupoModel()->get(dados);
    // The cleaning group is gone and the other two come sorted by description, with the default
    // under its new name.
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.item(0, 1)->data(Qt::EditRole).toString(), QStringLiteral("ENERGIA ELÉTRICA DA LOJA E DO"));
    EXPECT_EQ(dados.item(1, 1)->data(Qt::EditRole).toString(), QStringLiteral("OUTROS"));
}

// --- despesas ------------------------------------------------------------------

class Despesas : public TestePos {
protected:
    // Only builds the object, without saving it. Group 1 is the default group, and ID 0 stands for
    // a new expense.
    std::shared_ptr<IDespesa> Nova(const QString& descr, Currency valor, int grupo = 1, int id = 0)
    {
        auto d = NovoDespesa();
        d->SetID(id);
        d->GetGrupo()->SetID(grupo);
        d->SetDESCR(descr);
        d->SetVALOR(valor);
        return d;
    }
};

TEST_F(Despesas, SemCaixaAbertoRecusaComONumeroDoTerminal)
{
    int id = 0;
    // The expense itself is valid, so the only reason for refusal is the missing open till. The
    // warning must name the terminal, and nothing may be written.
    EXPECT_FALSE(NovoDespesaModel()->DefinirModo(1).DefinirDespesa(Nova(QStringLiteral("gás"), Currency(30))).salvar(id));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral(
                  "Não há caixa aberto no terminal (PDV 3). Abra o caixa antes de lançar despesas!")});
    EXPECT_EQ(NovoDespesaModel()->Quantidade(), 0);
}

TEST_F(Despesas, ChecagensNaOrdem)
{
    // With the till open, the refusals below can only come from the fields.
    AbreCaixa(3);
    auto negativo = Nova(QStringLiteral("x"), Currency(5));
    negativo->SetVALOR(Currency(-5)); // ignorado: fica 5
    EXPECT_EQ(negativo->GetVALOR(), Currency(5));
    // The case in mode 2 uses an ID that doesn't exist, yet the warning is about the value,
    // because the fields are checked before the record is needed. The case in mode 3 has neither
    // description nor value and complains only about the ID: deactivating doesn't look at the
    // other fields.
    const struct {
        int modo;
        std::shared_ptr<IDespesa> d;
        const char* aviso;
    } casos[] = {
        {1, Nova(QStringLiteral("x"), Currency(5), 0), "Informe o grupo da despesa!"},
        {1, Nova(QString(), Currency(5)), "Informe a descrição da despesa!"},
        {2, Nova(QStringLiteral("x"), Currency(0), 1, 7), "Informe um valor maior que zero para a despesa!"},
        {3, Nova(QString(), Currency(0)), "Não foi informado o ID da despesa!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso);
        dialogos.Limpa();
        EXPECT_FALSE(NovoDespesaModel()->DefinirModo(c.modo).DefinirDespesa(c.d).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    EXPECT_EQ(NovoDespesaModel()->Quantidade(), 0);
}

TEST_F(Despesas, IncluiNoCaixaMaisNovoEAuditaSoDescricaoEValor)
{
    AbreCaixa(3);
    // Two tills are open on the same terminal, and the expense must go to the newer one, whose ID
    // is kept for the check.
    const int caixa = AbreCaixa(3);
    int id = 0;
    ASSERT_TRUE(NovoDespesaModel()
                    ->DefinirModo(1)
                    .DefinirDespesa(Nova(QStringLiteral("  conta   de água ") + QString(70, QLatin1Char('a')),
                                         Currency(10)))
                    .salvar(id));
    // "CONTA DE ÁGUA " has 14 characters after tidying, plus 70 letters makes 84, and the stored
    // description is cut to 60. The date is compared inside the database, so no text format comes
    // into play.
    EXPECT_EQ(
        Linhas(NoDiaDoEstado(QStringLiteral("SELECT ID_ABERTURA_CAIXA, ID_USUARIO, CHAR_LENGTH(DESCR), VALOR, ATIVO, "
                                            "DATA = CURRENT_DATE FROM DESPESAS"))),
        QStringList{QStringLiteral("%1|1|60|10|true|true").arg(caixa)});

    // Só o grupo muda: sem auditoria.
    int grupo2 = 0;
    {
        auto g = NovoDespesaGrupo();
        g->SetDESCR(QStringLiteral("ALUGUEL"));
        ASSERT_TRUE(NovoDespesaGrupoModel()->DefinirModo(1).DefinirGrupo(g).salvar(grupo2));
    }
    std::shared_ptr<IDespesa> d;
    // Editing starts from the stored record, so that a change of group alone leaves description
    // and value the same as before.
    NovoDespesaModel()->find(id, d);
    ASSERT_EQ(d->GetID(), id);
    d->GetGrupo()->SetID(grupo2);
    ASSERT_TRUE(NovoDespesaModel()->DefinirModo(2).DefinirDespesa(d).salvar());
    EXPECT_TRUE(Auditoria().isEmpty());

    // Descrição e valor mudam: uma linha com os dois estados.
    d->SetDESCR(QStringLiteral("X"));
    d->SetVALOR(*Currency::DeTexto(QStringLiteral("1234.5")));
    // Read from the table because the stored text was tidied and cut, and the audit entry quotes
    // it in that form.
    const QString antigo = Linhas(QStringLiteral("SELECT DESCR FROM DESPESAS"))[0];
    ASSERT_TRUE(NovoDespesaModel()->DefinirModo(2).DefinirDespesa(d).salvar());
    // This is the whole audit list, so neither the insertion nor the change of group left an
    // entry. Both fields share one line, with the old state and then the new one.
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("DESPESAS|EDIÇÃO|%1 - R$ 10,00|X - R$ 1.234,50|Alteração da "
                                                      "Despesa Nº %2")
                                           .arg(antigo)
                                           .arg(id)});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_GRUPO, DESCR, VALOR FROM DESPESAS")),
              QStringList{QStringLiteral("%1|X|1234.5").arg(grupo2)});
}

TEST_F(Despesas, DesativaRestauraELista)
{
    AbreCaixa(3);
    int a = 0, b = 0;
    NovoDespesaModel()->DefinirModo(1).DefinirDespesa(Nova(QStringLiteral("Pão"), Currency(3))).salvar(a);
    NovoDespesaModel()->DefinirModo(1).DefinirDespesa(Nova(QStringLiteral("Café"), Currency(4))).salvar(b);
    // Builds an expense with nothing but its ID, which is enough for modes 3 and 4.
    auto so = [](int id) {
        auto d = NovoDespesa();
        d->SetID(id);
        return d;
    };
    ASSERT_TRUE(NovoDespesaModel()->DefinirModo(3).DefinirDespesa(so(a)).salvar());
    ASSERT_TRUE(NovoDespesaModel()->DefinirModo(3).DefinirDespesa(so(a)).salvar()); // já inativa: nada muda

    const QDate hoje = HojeNoEstado();
    QStandardItemModel dados;
    auto m = NovoDespesaModel();
    // A text made only of spaces doesn't filter, and group 0 means all groups. Of the two expenses
    // only CAFÉ is still active.
    m->get(dados, 0, QStringLiteral("   "), hoje, hoje, true);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(dados.item(0, 5)->data(Qt::EditRole).toString(), QStringLiteral("CAFÉ"));
    // Group -1 doesn't filter either, and "pao" finds "Pão" because the search ignores accents and
    // case. With false the list brings the inactive expense.
    m->get(dados, -1, QStringLiteral("pao"), hoje, hoje, false);
    ASSERT_EQ(dados.rowCount(), 1);
    // Both expenses are from today, so a period that starts tomorrow comes back empty even though
    // the group matches.
    m->get(dados, 1, QString(), hoje.addDays(1), hoje.addDays(2), true);
    EXPECT_EQ(dados.rowCount(), 0);

    // Mode 4 undoes the deactivation, and both expenses show up again in the active list.
    ASSERT_TRUE(NovoDespesaModel()->DefinirModo(4).DefinirDespesa(so(a)).salvar());
    m->get(dados, 1, QString(), hoje, hoje, true);
    EXPECT_EQ(dados.rowCount(), 2);

    std::shared_ptr<IDespesa> nada;
    m->find(12345, nada);
    EXPECT_EQ(nada->GetID(), 0);
    EXPECT_EQ(m->CarregaComboBoxGrupo(true), (TListaItens{{QStringLiteral("TODOS"), 0}, {QStringLiteral("DIVERSOS"), 1}}));
}

} // namespace

}  // namespace vendedor_despesa_test

// --- grupos de produtos e diálogo de vendedor -------------------------------------
#include "masterdata/model.produto_grupo.h"
#include "masterdata/view.busca_vendedor.h"

#include <QLineEdit>
#include <QTest>

namespace vendedor_despesa_test {

namespace {

class GruposProdutos : public TestePos {};

TEST_F(GruposProdutos, PadraoEEmUsoProtegidos)
{
    // Saves a group without returning its ID; the block below repeats the steps because it needs
    // the new ID.
    auto salva = [](int modo, int id, const QString& d) {
        auto g = NovoProdutoGrupo();
        g->SetID(id);
        g->SetDESCR(d);
        return NovoProdutoGrupoModel()->DefinirModo(modo).DefinirGrupo(g).salvar();
    };
    int bebidas = 0;
    {
        auto g = NovoProdutoGrupo();
        g->SetDESCR(QStringLiteral("bebidas"));
        ASSERT_TRUE(NovoProdutoGrupoModel()->DefinirModo(1).DefinirGrupo(g).salvar(bebidas));
    }
    Produto(QStringLiteral("X1"), Currency(1));
    // The product is linked to the group and also made inactive: an inactive product must still
    // keep its group from being deleted.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ID_GRUPO = %1, ATIVO = FALSE").arg(bebidas));
    EXPECT_FALSE(salva(3, 1, QString()));
    EXPECT_FALSE(salva(3, bebidas, QString()));
    EXPECT_FALSE(salva(1, 0, QStringLiteral("Bébidas")));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O grupo padrão não pode ser excluído!"),
                           QStringLiteral("Este grupo está em uso por um ou mais produtos e não pode ser excluído!"),
                           QStringLiteral("Já existe um grupo cadastrado com essa descrição!")}));
    // Protection of the default group covers deletion only; renaming it is allowed.
    EXPECT_TRUE(salva(2, 1, QStringLiteral("geral")));
    EXPECT_EQ(NovoProdutoGrupoModel()->Quantidade(), 2);
}

class BuscaVendedor : public TestePos {};

TEST_F(BuscaVendedor, EscNaoEscolheEEnterEscolhe)
{
    auto v = NovoVendedor();
    v->SetNOME(QStringLiteral("Zélia"));
    int zelia = 0;
    ASSERT_TRUE(NovoVendedorModel()->DefinirModo(1).DefinirVendedor(v).salvar(zelia));

    std::shared_ptr<IVendedor> escolhido;
    {
        TBuscaVendedorView busca;
        EXPECT_EQ(busca.BufDados->rowCount(), 2);
        // exec() doesn't return until the dialog closes, so the key press has to be arranged
        // beforehand.
        AoAbrirJanelaModal([](QWidget* j) { QTest::keyClick(j->findChild<QLineEdit*>("EditBusca"), Qt::Key_Escape); });
        busca.exec();
        busca.VendedorSelecionado(escolhido);
        // Leaving with Esc gives an object with ID 0, not a null pointer, so the caller can read
        // the ID without a check.
        EXPECT_EQ(escolhido->GetID(), 0);
    }
    {
        TBuscaVendedorView busca;
        // "zel" finds ZÉLIA without case or accent, and Return picks the row without the grid
        // being touched.
        AoAbrirJanelaModal([](QWidget* j) {
            auto* e = j->findChild<QLineEdit*>("EditBusca");
            QTest::keyClicks(e, "zel");
            QTest::keyClick(e, Qt::Key_Return);
        });
        busca.exec();
        busca.VendedorSelecionado(escolhido);
        EXPECT_EQ(escolhido->GetID(), zelia);
        EXPECT_EQ(escolhido->GetNOME(), QStringLiteral("ZÉLIA"));
    }
}

} // namespace

}  // namespace vendedor_despesa_test

// --- tela de grupos de despesas -------------------------------------------------
#include "widgets/libBotao.h"
#include "pos/view.despesa_grupo.h"

namespace vendedor_despesa_test {

namespace {

class TelaGruposDespesas : public TestePos {};

TEST_F(TelaGruposDespesas, NovoSalvarEditarExcluir)
{
    // The handlers are called directly, with no window shown, so events such as losing focus don't
    // happen by themselves.
    TDespesaGrupoView tela;
    tela.Iniciar();
    EXPECT_EQ(tela.QtdRegistros, 1);
    EXPECT_FALSE(tela.btnSalvar->isEnabled());
    tela.btnSalvarClick(); // desabilitado: nada
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    tela.btnNovoClick();
    EXPECT_TRUE(tela.EditDescr->isEnabled());
    tela.btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe a descrição do grupo!")});
    tela.EditDescr->setText(QStringLiteral("aluguel"));
    tela.btnSalvarClick();
    EXPECT_EQ(tela.QtdRegistros, 2);
    EXPECT_FALSE(tela.btnCancelar->isEnabled());
    // After saving, the grid cursor must be on the new group, wherever the sorting put it.
    EXPECT_EQ(tela.BufDados->index(tela.DBGridDados->currentIndex().row(), 1).data().toString(), QStringLiteral("ALUGUEL"));

    // Nome repetido pinta a caixa ao sair e o salvar avisa.
    tela.btnNovoClick();
    tela.EditDescr->setText(QStringLiteral("Diversos"));
    // Called by hand in place of leaving the field. It only paints the box; the warning comes when
    // saving.
    tela.EditDescrExit();
    EXPECT_EQ(CorFundo(tela.EditDescr), CorCampoInvalido);
    dialogos.Limpa();
    tela.btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Já existe um grupo cadastrado com essa descrição!")});
    // Leaves editing before the grid is used for the deletion.
    tela.btnCancelarClick();

    // Exclui o ALUGUEL (primeira linha em ordem alfabética): volta para a primeira.
    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(0, 0));
    // The answer has to be ready before the click, because the confirmation is asked inside it.
    dialogos.RespondeConfirma(true);
    tela.btnExcluirClick();
    EXPECT_EQ(tela.QtdRegistros, 1);
    // Checks the table as well as the screen's counter, since the counter could be right with the
    // row still stored.
    EXPECT_EQ(NovoDespesaGrupoModel()->Quantidade(), 1);
}

} // namespace

}  // namespace vendedor_despesa_test

// --- tela de vendedores ---------------------------------------------------------
#include "masterdata/view.vendedor.h"

#include <QCheckBox>
#include <QTableView>

namespace vendedor_despesa_test {

namespace {

class TelaVendedores : public TestePos {};

TEST_F(TelaVendedores, ExcluirEGerenteERestaurar)
{
    TVendedorView tela;
    tela.Iniciar();
    tela.btnNovoClick();
    tela.EditNome->setText(QStringLiteral("ana"));
    tela.btnSalvarClick();
    ASSERT_EQ(tela.QtdRegistros, 2);

    // GERENTE (segunda linha, por nome) não sai.
    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(1, 0));
    tela.btnExcluirClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O vendedor \"GERENTE\" não pode ser excluído!")});
    EXPECT_EQ(tela.QtdRegistros, 2);

    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(0, 0));
    tela.btnExcluirClick();
    EXPECT_EQ(tela.QtdRegistros, 1);

    // Unticking the box switches the list to inactive sellers, and the same button now restores
    // instead of deleting.
    tela.CheckBoxAtivos->setChecked(false);
    ASSERT_EQ(tela.QtdRegistros, 1);
    EXPECT_EQ(tela.btnExcluir->Caption(), QStringLiteral("Restaurar"));
    tela.btnExcluirClick();
    // The restored seller leaves the inactive list at once, and ticking the box again shows both
    // as active.
    EXPECT_EQ(tela.QtdRegistros, 0);
    tela.CheckBoxAtivos->setChecked(true);
    EXPECT_EQ(tela.QtdRegistros, 2);
}

} // namespace

}  // namespace vendedor_despesa_test
