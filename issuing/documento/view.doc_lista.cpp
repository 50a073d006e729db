/*
 * Gives the document list screens their common pieces as free functions that keep no state of
 * their own. The Monta functions create widgets and hand them back through reference parameters;
 * the screen keeps those pointers and passes them to the functions that change the period, reload
 * the grid, show the status or size the columns. The grid and date fields must exist before
 * LigaPeriodoEGrade connects them. Reactions particular to a screen come in as callbacks.
 */
#include "issuing/documento/view.doc_lista.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "widgets/QuorNavegador.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace DocLista {

// The date fields and buttons end up as children of the group, which belongs to tela, so Qt
// destroys them with the screen and the caller must not delete them. Each button keeps its own
// copy of passo, called with -1 or 1.
QGroupBox* MontaPeriodo(QWidget* tela, const std::function<void(int passo)>& passo, TBotao*& anterior,
                        QDateEdit*& inicio, QDateEdit*& fim, TBotao*& proximo)
{
    auto* grupo = new QGroupBox(QStringLiteral("Período"), tela);
    grupo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto* arranjo = new QHBoxLayout(grupo);
    anterior = VendasTela::Botao(grupo, QStringLiteral("btnPeriodoAnterior"), QStringLiteral("<"),
                                 QStringLiteral("Mês anterior"), [passo] { passo(-1); });
    inicio = new QDateEdit(grupo);
    inicio->setObjectName(QStringLiteral("dtpInicio"));
    fim = new QDateEdit(grupo);
    fim->setObjectName(QStringLiteral("dtpFim"));
    proximo = VendasTela::Botao(grupo, QStringLiteral("btnPeriodoProximo"), QStringLiteral(">"),
                                QStringLiteral("Mês seguinte"), [passo] { passo(1); });
    for (TBotao* b : {anterior, proximo}) b->setFixedWidth(36);
    arranjo->addWidget(anterior);
    for (QDateEdit* d : {inicio, fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        arranjo->addWidget(d);
    }
    arranjo->addWidget(proximo);
    return grupo;
}

// Any day of the month will do: 15/03/2024 gives 01/03/2024 to 31/03/2024. Each setDate that
// changes a value emits dateChanged, so once the fields are connected one call can notify twice.
void DefinePeriodo(QDateEdit* inicio, QDateEdit* fim, const QDate& dia)
{
    inicio->setDate(Tools->PrimeiroDiaMes(dia));
    fim->setDate(Tools->UltimoDiaMes(dia).date());
}

void AndaPeriodo(QDateEdit* inicio, QDateEdit* fim, int passo, bool& pronto, const std::function<void()>& recarrega)
{
    // Only the start date counts; the end date is ignored. From 15/03/2024 with passo -1 it goes
    // to 01/02/2024, and the period becomes 01/02 to 29/02. Starting from day 1 also avoids the
    // clamping addMonths does on days such as the 31st.
    const QDate mes = Tools->PrimeiroDiaMes(inicio->date()).addMonths(passo);
    // While the two dates change one after the other, pronto is false, so a date handler that
    // checks it can ignore the half-changed period. A single recarrega follows once both are set.
    pronto = false;
    try {
        DefinePeriodo(inicio, fim, mes);
    } catch (...) {
        // Without this, a failure would leave the flag down and a handler that checks it would
        // ignore later date changes.
        pronto = true;
        throw;
    }
    pronto = true;
    recarrega();
}

// MostraStatus leaves its colour in the label's palette, so clearing the text isn't enough: padrao
// puts the normal colour back.
void LimpaStatus(QLabel* status, const QColor& padrao)
{
    QPalette p = status->palette();
    status->setText(QStringLiteral("Status:"));
    status->setToolTip(QString());
    p.setColor(QPalette::WindowText, padrao);
    status->setPalette(p);
}

void MostraStatus(QLabel* status, const QString& texto, const QString& motivo, const QColor& cor)
{
    QPalette p = status->palette();
    QString s = QStringLiteral("Status: ") + texto;
    // With no reason the dash is left out, and the empty tooltip below removes the one from the
    // previous row.
    if (!motivo.isEmpty()) s += QStringLiteral(" - ") + motivo;
    status->setText(s);
    status->setToolTip(motivo);
    p.setColor(QPalette::WindowText, cor);
    status->setPalette(p);
}

// The handler name is read as Latin-1, so it should be plain ASCII; accented letters in a UTF-8
// literal would come out wrong.
QString TituloAviso(const QString& classe, const char* tratador)
{
    return QStringLiteral("%1 - %2").arg(classe, QString::fromLatin1(tratador));
}

// Returns the condition itself, so a handler can leave at once on false, with the warning already
// shown.
bool Exige(bool condicao, const QString& classe, const char* tratador, const QString& aviso)
{
    if (condicao) return true;
    Tools->Aviso(TituloAviso(classe, tratador), aviso);
    return false;
}

// The layout comes back without a parent: the caller has to add it to the screen's layout, which
// then owns it. The same holds for the period row and the footer.
QHBoxLayout* MontaTopo(QWidget* tela, const QString& titulo, const QString& nomeFechar,
                       const std::function<void()>& fechar, QLabel*& rotulo, TBotao*& botao)
{
    auto* topo = new QHBoxLayout();
    rotulo = VendasTela::Titulo(tela, titulo);
    topo->addWidget(rotulo, 1);
    botao = VendasTela::Botao(tela, nomeFechar, QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                              [fechar] { fechar(); });
    topo->addWidget(botao);
    return topo;
}

QHBoxLayout* MontaFileiraPeriodo(QWidget* tela, const std::function<void(int passo)>& passo, TBotao*& anterior,
                                 QDateEdit*& inicio, QDateEdit*& fim, TBotao*& proximo)
{
    auto* fileira = new QHBoxLayout();
    fileira->addWidget(MontaPeriodo(tela, passo, anterior, inicio, fim, proximo));
    fileira->addStretch(1);
    return fileira;
}

// The model is created first because the grid is built on it. The delegate keeps cor, so whatever
// that function captures must stay valid as long as the grid can paint.
QTableView* MontaGrade(QWidget* tela, const QList<VendasTela::TColunaGrade>& colunas,
                       std::function<VendasTela::TCoresLinha(int linha)> cor, QStandardItemModel*& dados)
{
    dados = new QStandardItemModel(tela);
    QTableView* grade = VendasTela::Grade(tela, dados);
    auto* delegado = new VendasTela::TDelegadoVendas(grade, colunas);
    delegado->CorLinha = std::move(cor);
    grade->setItemDelegate(delegado);
    return grade;
}

QHBoxLayout* MontaRodape(QWidget* tela, const QString& contagem, QLabel*& quantos, QLabel*& status)
{
    auto* rodape = new QHBoxLayout();
    quantos = new QLabel(contagem, tela);
    quantos->setObjectName(QStringLiteral("LabelQtdReg"));
    status = new QLabel(QStringLiteral("Status:"), tela);
    status->setObjectName(QStringLiteral("LabelStatus"));
    // O motivo da SEFAZ vem comprido: quebra em linhas em vez de sumir.
    status->setWordWrap(true);
    rodape->addWidget(quantos);
    rodape->addSpacing(20);
    rodape->addWidget(status, 1);
    return rodape;
}

void LegendasInteiras(QWidget* tela)
{
    // A button still at QWIDGETSIZE_MAX has no width limit. The period arrows, fixed at 36, are
    // skipped. A caption 80 pixels wide gets a minimum of 92. Only buttons that already exist are
    // covered, so call this after building the screen.
    for (TBotao* b : tela->findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX)
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 12);
}

void TextosDeEspera(TBotao* excluir, TBotao* transmitir, TBotao* consultar, TBotao* cancelar)
{
    excluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    transmitir->SetTextoAguarde(QStringLiteral("Transmitindo"));
    consultar->SetTextoAguarde(QStringLiteral("Consultando..."));
    cancelar->SetTextoAguarde(QStringLiteral("Cancelando..."));
}

// Using tela as the context ends the connections when the screen is destroyed. Dates set before
// this call don't trigger periodoMudou.
void LigaPeriodoEGrade(QWidget* tela, QDateEdit* inicio, QDateEdit* fim, QTableView* grade,
                       const std::function<void()>& periodoMudou, const std::function<void()>& linhaMudou)
{
    for (QDateEdit* d : {inicio, fim}) QObject::connect(d, &QDateEdit::dateChanged, tela, [periodoMudou] { periodoMudou(); });
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, tela,
                     [linhaMudou] { linhaMudou(); });
}

void RecarregaGrade(QTableView* grade, QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas,
                    QLabel* quantos, const std::function<void()>& preenche)
{
    // Taken before preenche changes the rows. If record 42 was selected on row 3 and comes back on
    // row 5, row 5 is selected; if it is gone, the first row is.
    const int lembrada = IDSelecionado(grade, dados);
    VendasTela::TPinturaSuspensa pintura(grade);
    preenche();
    VendasTela::ArrumaGrade(grade, dados, colunas);
    quantos->setText(QStringLiteral("%1 registro(s)").arg(dados->rowCount()));
    const int linha = VendasTela::LinhaDoID(dados, lembrada);
    VendasTela::PosicionaLinha(grade, linha >= 0 ? linha : 0);
}

int LinhaSelecionada(QTableView* grade, const QStandardItemModel* dados)
{
    return dados->rowCount() > 0 ? VendasTela::LinhaAtual(grade) : -1;
}

// 0 means that no record is selected, so callers can test the ID without looking at rows.
int IDSelecionado(QTableView* grade, const QStandardItemModel* dados)
{
    const int l = LinhaSelecionada(grade, dados);
    return l < 0 ? 0 : VendasTela::Inteiro(dados, l, QStringLiteral("ID"));
}

void AjustaLarguras(QTableView* grade, const QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas,
                    int fixas, const std::function<int(const VendasTela::TColunaGrade&, int resto)>& largura)
{
    // With a viewport of 900 and 500 in fixas, resto is 400; with 650 it would be 150 and is
    // raised to 200. The callback then decides the width of each column found in the model.
    const int resto = std::max(200, grade->viewport()->width() - fixas);
    for (const VendasTela::TColunaGrade& c : colunas) {
        const int coluna = VendasTela::Coluna(dados, c.Campo);
        if (coluna < 0) continue;
        grade->setColumnWidth(coluna, largura(c, resto));
    }
}

// On false neither colour is touched, so the caller keeps what it had. This is the case of
// situation 0 and of values above 5.
bool CoresDaSituacao(int situacao, QColor& fundo, QColor& texto)
{
    // Cores em $BBGGRR convertidas para RGB.
    switch (situacao) {
    // The bytes swap ends: $F5C9A9 has blue F5, green C9 and red A9, hence QColor(0xA9, 0xC9,
    // 0xF5).
    case 1: fundo = QColor(0xA9, 0xC9, 0xF5), texto = QColor(0x00, 0x00, 0x80); return true; // $F5C9A9 / $800000
    case 2: fundo = QColor(0xEF, 0xFB, 0xEF), texto = QColor(0x00, 0x80, 0x00); return true; // $EFFBEF / $008000
    case 3: fundo = QColor(0xF5, 0xC9, 0xA9), texto = QColor(0xC0, 0x30, 0x00); return true; // $A9C9F5 / $0030C0
    case 4: fundo = QColor(0xF5, 0xA9, 0xA9), texto = QColor(0x80, 0x00, 0x00); return true; // $A9A9F5 / $000080
    case 5: fundo = QColor(0xDB, 0xA9, 0xF5), texto = QColor(0x80, 0x00, 0x80); return true; // $F5A9DB / $800080
    default: return false;
    }
}

// These colours don't follow the grid's: situation 4 has dark red text there but falls into the
// final navy here, as does any value other than 0, 2 and 3.
QColor CorDoStatus(int situacao)
{
    if (situacao == 0 || situacao == 3) return QColor(0xFF, 0x00, 0x00); // $0000FF
    if (situacao == 2) return QColor(0x00, 0x80, 0x00);                   // $008000
    return QColor(0x00, 0x00, 0x80);                                      // $800000
}

void AbreEventos(TTelaId tela, int id)
{
    if (INavegacao* nav = Navegacao()) {
        // The ID goes in before the screen is opened, so that it is already set when the opening
        // starts.
        nav->DefineIDTela(id);
        nav->AbreTela(tela);
    }
}

void FechaLista()
{
    // The navigator is preferred because it knows which screen to return to; without it the
    // fallback is the start screen, and with neither nothing happens.
    if (INavegador* nav = Navegador())
        nav->AbreTela(nav->TelaDeVolta());
    else if (INavegacao* nav = Navegacao())
        nav->AbreTela(TTelaId::Inicio);
}

} // namespace DocLista
