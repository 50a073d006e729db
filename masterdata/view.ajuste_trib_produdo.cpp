/*
 * Lists products by NCM and CEST, or by the tax rule they have now, and assigns one chosen rule to
 * every product listed. The filter buttons store their criteria in the FFiltro fields and
 * FTipoFiltro, and Recarrega runs the query from those fields alone, so the same list can be
 * fetched again later whatever the boxes now contain. btnAtribuirClick takes the IDs from the
 * loaded rows, asks for confirmation, updates them, writes one audit entry and reloads. Title,
 * confirmation and audit texts describe the stored filter or the selected rule, so they must be
 * set before Recarrega runs.
 */
#include "masterdata/view.ajuste_trib_produdo.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "data/model.auditoria.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.produto_trib.h"
#include "masterdata/view.busca_cest.h"
#include "masterdata/view.busca_ncm.h"
#include "masterdata/view.grade_titulos.h"
#include "platform/DocumentosBR.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ClasseAjusteTribProdView = QStringLiteral("TAjusteTribProdView");

} // namespace

TAjusteTribProdView::TAjusteTribProdView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("AjusteTribProdView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* campos = new QGridLayout();
    // Fills the class field through the reference and also returns it, so creation and placement
    // in the layout fit in one call. Without a waiting text the button keeps its default one.
    auto botao = [this](TBotao*& b, const char* nome, const QString& texto, const QString& dica,
                        const QString& espera = QString()) {
        b = new TBotao(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(texto);
        b->setToolTip(dica);
        if (!espera.isEmpty()) b->SetTextoAguarde(espera);
        return b;
    };
    auto rotulo = [this](QLabel*& l, const char* nome, const QString& texto) {
        l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto caixa = [this](QLineEdit*& e, const char* nome) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // Leaves room for punctuation: "2203.00.00" takes 10 characters and is reduced to its 8
        // digits when the box is left.
        e->setMaxLength(14);
        return e;
    };
    campos->addWidget(rotulo(LabelNCM, "LabelNCM", QStringLiteral("NCM")), 0, 0);
    campos->addWidget(caixa(EditNCM, "EditNCM"), 1, 0);
    campos->addWidget(botao(btnBuscaNCM, "btnBuscaNCM", QStringLiteral("..."), QStringLiteral("Buscar NCM")), 1, 1);
    campos->addWidget(rotulo(LabelItemDescrNCM, "LabelItemDescrNCM", QStringLiteral("NCM:")), 1, 2);
    campos->addWidget(rotulo(LabelCEST, "LabelCEST", QStringLiteral("CEST")), 2, 0);
    campos->addWidget(caixa(EditCEST, "EditCEST"), 3, 0);
    campos->addWidget(botao(btnBuscaCest, "btnBuscaCest", QStringLiteral("..."), QStringLiteral("Buscar CEST")), 3, 1);
    campos->addWidget(rotulo(LabelItemDescrCest, "LabelItemDescrCest", QStringLiteral("CEST:")), 3, 2);
    campos->addWidget(rotulo(LabelTrib, "LabelTrib", QStringLiteral("Tributações")), 4, 0);
    ComboBoxTrib = new QComboBox(this);
    ComboBoxTrib->setObjectName(QStringLiteral("ComboBoxTrib"));
    ComboBoxTrib->setEditable(false);
    campos->addWidget(ComboBoxTrib, 5, 0, 1, 3);
    campos->setColumnStretch(2, 1);
    arranjo->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    botoes->addWidget(botao(btnFiltrarNCMCEST, "btnFiltrarNCMCEST", QStringLiteral("Filtrar pelo NCM + CEST"),
                            QStringLiteral("Filtrar os produtos pelo NCM e CEST selecionados"), QStringLiteral("Filtrando...")));
    botoes->addWidget(botao(btnFiltrarTrib, "btnFiltrarTrib", QStringLiteral("Filtrar pela Tributação"),
                            QStringLiteral("Filtrar os produtos pela tributação selecionada"), QStringLiteral("Filtrando...")));
    botoes->addStretch();
    botoes->addWidget(botao(btnAtribuir, "btnAtribuir", QStringLiteral("Atribuir Tributação"),
                            QStringLiteral("Atribuir tributação selecionada aos produtos listados"),
                            QStringLiteral("Salvando...")));
    arranjo->addLayout(botoes);

    BufDados = new QStandardItemModel(this);
    auto* titulos = new TTitulosColunas(this,
                                      {{QStringLiteral("CPROD"), QStringLiteral("Código")},
                                       {QStringLiteral("XPROD"), QStringLiteral("Descrição")},
                                       {QStringLiteral("NCM"), QStringLiteral("NCM")},
                                       {QStringLiteral("CEST"), QStringLiteral("CEST")},
                                       {QStringLiteral("TRIBUTACAO"), QStringLiteral("Tributação atual")}},
                                      {QStringLiteral("NCM"), QStringLiteral("CEST")});
    titulos->setSourceModel(BufDados);
    DBGridDados = NovaGradeDados(this, titulos);
    arranjo->addWidget(DBGridDados, 1);

    btnBuscaNCM->OnClick = [this] { btnBuscaNCMClick(); };
    btnBuscaCest->OnClick = [this] { btnBuscaCestClick(); };
    btnFiltrarNCMCEST->OnClick = [this] { btnFiltrarNCMCESTClick(); };
    btnFiltrarTrib->OnClick = [this] { btnFiltrarTribClick(); };
    btnAtribuir->OnClick = [this] { btnAtribuirClick(); };
    // Leaving a box normalizes its text and refreshes the description beside it; the search
    // buttons call the same methods by hand.
    LigaSaida(EditNCM, [this](QObject*) { EditNCMExit(); });
    LigaSaida(EditCEST, [this](QObject*) { EditCESTExit(); });

    // The search window lives only during this call, so the chosen code is returned by value. An
    // empty code means that nothing was chosen, and the click handlers then leave the box alone.
    EscolheNCM = [this](const QString& inicio) {
        TBuscaNCMView busca(this);
        busca.EditBusca->setText(inicio);
        busca.exec();
        return busca.CodigoSelecionado;
    };
    EscolheCEST = [this](const QString& inicio) {
        TBuscaCestView busca(this);
        busca.EditBusca->setText(inicio);
        busca.exec();
        return busca.CodigoSelecionado;
    };

    // Os botões com a legenda inteira e a grade com as colunas fixas (100 +
    // 80 + 80 + 260) e a descrição: a janela tem o tamanho do conteúdo, que
    // cabe numa tela de 1024 pontos, e abre centrada.
    for (TBotao* b : {btnFiltrarNCMCEST, btnFiltrarTrib, btnAtribuir}) b->AjustaLarguraALegenda();
    DBGridDados->setMinimumSize(900, 360);
    AplicaEstilo(this);
    PoeNoCombo(ComboBoxTrib, NovoFiscalController()->CarregaComboBoxTributacoes());
    AtualizaTitulo();
}

// Writes the digits back into the box and looks up their description. If the search leaves the
// text empty, the label shows only its "NCM: " prefix, which also clears the description of a
// previous code.
void TAjusteTribProdView::EditNCMExit()
{
    const QString d = SomenteDigitos(EditNCM->text());
    EditNCM->setText(d);
    QString descricao;
    NovoFiscalController()->DefinirBusca(d).findNCM(descricao);
    LabelItemDescrNCM->setText(QStringLiteral("NCM: ") + descricao);
}

// Same steps as EditNCMExit, with the CEST search and label.
void TAjusteTribProdView::EditCESTExit()
{
    const QString d = SomenteDigitos(EditCEST->text());
    EditCEST->setText(d);
    QString descricao;
    NovoFiscalController()->DefinirBusca(d).findCEST(descricao);
    LabelItemDescrCest->setText(QStringLiteral("CEST: ") + descricao);
}

void TAjusteTribProdView::btnBuscaNCMClick()
{
    // An unset chooser counts as a cancelled search instead of being called, which would throw
    // std::bad_function_call.
    const QString cod = EscolheNCM ? EscolheNCM(EditNCM->text()) : QString();
    if (cod.isEmpty()) return;
    EditNCM->setText(cod);
    // Text set from code does not count as leaving the box, so the description has to be refreshed
    // explicitly.
    EditNCMExit();
}

void TAjusteTribProdView::btnBuscaCestClick()
{
    // A busca de CEST começa pelo NCM digitado: lista os CESTs daquele NCM.
    const QString cod = EscolheCEST ? EscolheCEST(EditNCM->text()) : QString();
    if (cod.isEmpty()) return;
    EditCEST->setText(cod);
    EditCESTExit();
}

void TAjusteTribProdView::btnFiltrarNCMCESTClick()
{
    // Digits are extracted again here, so the filter does not depend on the exit handlers having
    // run first.
    const QString ncm = SomenteDigitos(EditNCM->text());
    const QString cest = SomenteDigitos(EditCEST->text());
    // Two blank codes are a valid search, for products without either, but it needs confirmation
    // because it is easily started by accident. With just one blank the search goes ahead without
    // asking.
    if (ncm.isEmpty() && cest.isEmpty()) {
        const QString texto = QStringList{QStringLiteral("NCM e CEST estão em branco."),
                                          QStringLiteral("Isso lista os produtos que NÃO têm NCM nem CEST cadastrados."),
                                          QString(), QStringLiteral("Continua?")}
                                  .join(QChar(13));
        if (!Tools->Confirma(QStringLiteral("Filtrar sem NCM e sem CEST"), texto)) return;
    }
    // Kept apart from the boxes: they can be edited after the search, while the reload after an
    // assignment and the audit text must still refer to the list on screen.
    FFiltroNCM = ncm;
    FFiltroCEST = cest;
    FTipoFiltro = 1;
    Recarrega();
}

void TAjusteTribProdView::btnFiltrarTribClick()
{
    const int id = ComboID(ComboBoxTrib);
    if (id <= 0) {
        Tools->Aviso(Local(ClasseAjusteTribProdView, QStringLiteral("btnFiltrarTribClick"), __LINE__),
                     QStringLiteral("Selecione a tributação que você quer procurar!"));
        ComboBoxTrib->setFocus();
        return;
    }
    FFiltroTrib = id;
    // The label is stored with the ID because the same combo is used afterwards to pick the new
    // rule, and by then its current text no longer describes the filter.
    FRotuloTrib = ComboBoxTrib->currentText();
    FTipoFiltro = 2;
    Recarrega();
}

// Runs the stored filter again; with none chosen it empties the list. It serves both the filter
// buttons and the refresh after an assignment.
void TAjusteTribProdView::Recarrega()
{
    DBGridDados->setUpdatesEnabled(false);
    try {
        if (FTipoFiltro == 1)
            NovoProdutoTribModel()->getPorNCMCest(*BufDados, FFiltroNCM, FFiltroCEST);
        else if (FTipoFiltro == 2)
            NovoProdutoTribModel()->getPorTrib(*BufDados, FFiltroTrib);
        else
            BufDados->clear();
    } catch (...) {
        // Without this, an exception from the query would leave the grid with painting switched
        // off.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // The ID column is hidden, not removed, because ListaIDs reads it from BufDados. This is
    // repeated on every load, since the columns may have been recreated.
    const int cID = ColunaGrade(*BufDados, QStringLiteral("ID"));
    if (cID >= 0) DBGridDados->setColumnHidden(cID, true);
    PosicionaGrade(DBGridDados, 0);
    DBGridDados->setUpdatesEnabled(true);
    // Only the widths are recalculated; with a null event the base class is skipped.
    resizeEvent(nullptr);
    AtualizaTitulo();
}

void TAjusteTribProdView::AtualizaTitulo()
{
    const int n = BufDados->rowCount();
    // Both values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls could mistake a "%2" inside a rule's name for a marker.
    if (FTipoFiltro == 0)
        setWindowTitle(QStringLiteral("Ajuste de Tributações de Produtos"));
    else
        setWindowTitle(QStringLiteral("Ajuste de Tributações de Produtos  -  %1: %2 produto(s)")
                           .arg(DescricaoFiltro(), Tools->FormataInteiro(n)));
    // Assignment acts on the listed rows, so an empty list disables the button; btnAtribuirClick
    // still checks for itself.
    btnAtribuir->setEnabled(n > 0);
}

// Describes the stored filter, not the current contents of the boxes. With NCM "22030000" and no
// CEST it gives "NCM 22030000 + CEST (vazio)".
QString TAjusteTribProdView::DescricaoFiltro() const
{
    auto ouVazio = [](const QString& t) { return t.isEmpty() ? QStringLiteral("(vazio)") : t; };
    switch (FTipoFiltro) {
    case 1: return QStringLiteral("NCM %1 + CEST %2").arg(ouVazio(FFiltroNCM), ouVazio(FFiltroCEST));
    case 2: return QStringLiteral("Tributação %1").arg(FRotuloTrib);
    default: return QStringLiteral("(sem filtro)");
    }
}

// Takes every loaded row, regardless of what is selected in the grid. This is the exact set that
// btnAtribuirClick updates.
QList<int> TAjusteTribProdView::ListaIDs() const
{
    QList<int> ids;
    for (int i = 0; i < BufDados->rowCount(); ++i) ids << ValorGrade(*BufDados, i, QStringLiteral("ID")).toInt();
    return ids;
}

void TAjusteTribProdView::btnAtribuirClick()
{
    const int n = BufDados->rowCount();
    if (n == 0) {
        Tools->Aviso(Local(ClasseAjusteTribProdView, QStringLiteral("btnAtribuirClick"), __LINE__),
                     QStringLiteral("Filtre os produtos antes de atribuir a tributação!"));
        return;
    }
    // Here the combo means the rule to assign, even if it was used a moment ago to choose the
    // filter.
    const int regra = ComboID(ComboBoxTrib);
    if (regra <= 0) {
        Tools->Aviso(Local(ClasseAjusteTribProdView, QStringLiteral("btnAtribuirClick"), __LINE__),
                     QStringLiteral("Selecione a tributação que será atribuída aos produtos!"));
        ComboBoxTrib->setFocus();
        return;
    }
    // Taken once, before the update, so the confirmation and the audit entry name the same rule.
    const QString textoRegra = ComboBoxTrib->currentText();
    const QString textoFiltro = DescricaoFiltro();
    const QString pergunta =
        QStringList{QStringLiteral("Os %1 produto(s) da lista passarão a usar a tributação:").arg(Tools->FormataInteiro(n)),
                    QString(), textoRegra, QString(),
                    QStringLiteral("A tributação que eles têm hoje será substituída. Confirma?")}
            .join(QChar(13));
    if (!Tools->Confirma(QStringLiteral("Atribuir tributação"), pergunta)) return;

    // The count returned by the model, not the number of rows listed, is what the audit and the
    // final message report. Zero or less ends here, with no audit entry and no reload.
    const int c = NovoProdutoTribModel()->AtribuiTrib(ListaIDs(), regra);
    if (c <= 0) return;
    auto limpa = [](const QString& t, int tamanho) { return Tools->LimpaTexto(t, false, tamanho); };
    // One entry covers the whole batch: the filter identifies the products affected and the rule
    // text says what they received. Each text goes through LimpaTexto with its own size, 120 for
    // the short ones and 512 for the sentence.
    NovoAuditoriaModel()->registra(
        QStringLiteral("PRODUTOS"), QStringLiteral("ID_TRIB"), limpa(textoFiltro, 120), limpa(textoRegra, 120),
        limpa(QStringLiteral("Ajuste de tributação em massa: %1 produto(s) do filtro \"%2\" passaram para \"%3\"")
                  .arg(Tools->FormataInteiro(c), textoFiltro, textoRegra),
              512));
    Tools->Sucesso(QStringLiteral("%1 produto(s) atualizado(s).").arg(Tools->FormataInteiro(c)));
    // After a filter by rule, products moved to another rule no longer match it, so the list can
    // come back shorter or empty. After an NCM and CEST filter the same products can reappear with
    // their new rule.
    Recarrega();
}

void TAjusteTribProdView::resizeEvent(QResizeEvent* evento)
{
    if (evento) QDialog::resizeEvent(evento);
    const struct {
        const char* campo;
        int largura;
    } colunas[] = {{"CPROD", 100}, {"NCM", 80}, {"CEST", 80}, {"TRIBUTACAO", 260}};
    for (const auto& k : colunas) {
        const int c = ColunaGrade(*BufDados, QString::fromLatin1(k.campo));
        // A column is missing while nothing has been loaded, so each one is looked up by field
        // name before it is sized.
        if (c >= 0) DBGridDados->setColumnWidth(c, k.largura);
    }
    const int cDescr = ColunaGrade(*BufDados, QStringLiteral("XPROD"));
    // 543 is the fixed columns (100 + 80 + 80 + 260 = 520) plus 23 pixels of slack. A viewport of
    // 900 leaves 357 for the description; below 623 it stays at 80.
    if (cDescr >= 0) DBGridDados->setColumnWidth(cDescr, std::max(80, DBGridDados->viewport()->width() - 543));
}

void TAjusteTribProdView::keyPressEvent(QKeyEvent* evento)
{
    // Escape is handled here and goes no further; all other keys keep QDialog's usual behaviour.
    if (evento->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}
