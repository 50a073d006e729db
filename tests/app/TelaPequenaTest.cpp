// O programa numa tela de 1024x768, como ele abre: a janela principal
// maximizada; as telas largas (fechamento da venda, configurações fiscais)
// sem rolar para os lados; cada diálogo no mínimo tão
// largo quanto o título, e o do acréscimo centrado e falando de acréscimo;
// as telas e janelas de lista, edição e busca inteiras (sem barra para os
// lados, nada fora da tela, legendas e títulos inteiros).
#include "tests/app/JanelaMenuTeste.h"

#include "masterdata/view.ajuste_trib_produdo.h"
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.busca_produto.h"
#include "pos/view.abertura_caixa.h"
#include "pos/view.ajuste_preco.h"
#include "pos/model.venda.h"
#include "widgets/RelatorioVisualizador.h"
#include "widgets/libBotao.h"
#include "tests/support/ProcessoFilho.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/view.input_doc.h"
#include "widgets/view.input_texto.h"
#include "widgets/view.input_valor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

namespace tela_pequena_test {

namespace {

constexpr const char* VarTelaPequena = "BALVEX_TESTE_TELA_PEQUENA";

class JanelaEm1024 : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override
    {
        return {TTelaId::FechamentoVenda, TTelaId::Configuracoes, TTelaId::Caixa,         TTelaId::NFe,
                TTelaId::NFeCadastro,     TTelaId::CTeCadastro,   TTelaId::CTeOSCadastro, TTelaId::Vendas,
                TTelaId::MDFeCadastro,    TTelaId::VendaPagamentos, TTelaId::VendaParcelas, TTelaId::Balanco,
                TTelaId::NFCe};
    }
    // Como a partida: a janela aparece e se ajusta à tela.
    void AbreComoAPartida()
    {
        janela->show();
        AjustaJanelaNaTela(janela.get());
        Processa();
    }
    // Largura que o título pede na barra: o texto em negrito mais o ícone e
    // o botão de fechar.
    static int LarguraDoTitulo(const QString& titulo)
    {
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        return QFontMetrics(negrito).horizontalAdvance(titulo) + 90;
    }
};

// Texto como aparece (o "&" do atalho não ocupa lugar).
QString SemAtalho(QString texto)
{
    return texto.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}

QString Nome(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// O que aparece cortado na janela (ou na tela) dada, uma linha por corte:
// barra de rolagem para os lados, controle saindo da área do pai, legenda de
// botão, rótulo ou aba maior que o lugar dele, coluna sem título ou com o
// título cortado. Vale o que está visível; o conteúdo de uma área de rolagem
// rola (só a barra para os lados conta).
QStringList Cortes(QWidget* raiz)
{
    QStringList cortes;
    std::function<void(QWidget*)> confere = [&](QWidget* w) {
        const QFontMetrics fm(w->font());
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (area->horizontalScrollBar()->isVisible()) cortes << Nome(w) + QStringLiteral(": barra para os lados");
            if (auto* grade = qobject_cast<QTableView*>(w); grade && grade->horizontalHeader()->isVisible()) {
                QHeaderView* cab = grade->horizontalHeader();
                const QFontMetrics fc(cab->font());
                for (int i = 0; i < cab->count(); ++i) {
                    if (cab->isSectionHidden(i) || cab->sectionSize(i) == 0) continue;
                    const QString t = grade->model()->headerData(i, Qt::Horizontal).toString();
                    if (t.trimmed().isEmpty()) cortes << Nome(w) + QStringLiteral(": coluna %1 sem título").arg(i);
                    // O título inteiro na coluna (as margens do cabeçalho).
                    int precisa = 0;
                    for (const QString& linha : t.split(QLatin1Char('\n'))) precisa = std::max(precisa, fc.horizontalAdvance(linha));
                    precisa += 2 * cab->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cab);
                    if (!t.trimmed().isEmpty() && precisa > cab->sectionSize(i))
                        cortes << Nome(w) + QStringLiteral(": título \"%1\" precisa de %2 e tem %3").arg(t).arg(precisa).arg(cab->sectionSize(i));
                }
            }
        }
        // O que a caixa de escolha mostra, inteiro.
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opcao;
            opcao.initFrom(c);
            opcao.editable = c->isEditable();
            opcao.frame = c->hasFrame();
            const int tem = c->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, c).width();
            const int precisa = fm.horizontalAdvance(c->currentText()) + (c->isEditable() ? 4 : 0);
            if (precisa > tem) cortes << Nome(w) + QStringLiteral(": \"%1\" precisa de %2 e tem %3").arg(c->currentText()).arg(precisa).arg(tem);
        }
        // O texto de uma caixa de digitar inteiro (a de dentro de uma caixa
        // de escolha ou de número é conferida pela dona).
        if (auto* e = qobject_cast<QLineEdit*>(w);
            e && !e->text().isEmpty() && e->echoMode() == QLineEdit::Normal && !qobject_cast<QComboBox*>(w->parentWidget())
            && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
            const QMargins m = e->textMargins();
            const int tem = e->contentsRect().width() - m.left() - m.right() - 2 * 2 - 2 * (e->hasFrame() ? 2 : 0);
            const int precisa = fm.horizontalAdvance(e->text());
            if (precisa > tem) cortes << Nome(w) + QStringLiteral(": \"%1\" precisa de %2 e tem %3").arg(e->text()).arg(precisa).arg(tem);
        }
        if (auto* b = qobject_cast<TBotao*>(w)) {
            int precisa = fm.horizontalAdvance(SemAtalho(b->Caption())) + 4;
            if (b->Images() && b->ImageIndex() >= 0 && b->ImageIndex() < b->Images()->Count())
                precisa += b->Images()->Imagens.at(b->ImageIndex()).width();
            if (!b->Caption().isEmpty() && precisa > b->width())
                cortes << Nome(w) + QStringLiteral(": \"%1\" precisa de %2 e tem %3").arg(b->Caption()).arg(precisa).arg(b->width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            if (w->sizeHint().width() > w->width())
                cortes << Nome(w) + QStringLiteral(": \"%1\" cortado").arg(static_cast<QAbstractButton*>(w)->text());
        } else if (auto* pb = qobject_cast<QAbstractButton*>(w)) {
            const int precisa = fm.horizontalAdvance(SemAtalho(pb->text())) + (pb->icon().isNull() ? 0 : pb->iconSize().width() + 4) + 8;
            if (!pb->text().isEmpty() && precisa > pb->width())
                cortes << Nome(w) + QStringLiteral(": \"%1\" precisa de %2 e tem %3").arg(pb->text()).arg(precisa).arg(pb->width());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->wordWrap() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text())) {
                int precisa = 0;
                for (const QString& linha : l->text().split(QLatin1Char('\n')))
                    precisa = std::max(precisa, fm.horizontalAdvance(SemAtalho(linha)));
                const int tem = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
                if (precisa > tem) cortes << Nome(w) + QStringLiteral(": \"%1\" precisa de %2 e tem %3").arg(l->text()).arg(precisa).arg(tem);
            }
        } else if (auto* abas = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < abas->count(); ++i) {
                if (!abas->isTabVisible(i)) continue;
                const QRect r = abas->tabRect(i);
                // O Qt encurta a legenda medida numa linha só, mesmo a de
                // duas linhas; sem encurtar, vale a linha mais larga.
                const QString texto = SemAtalho(abas->tabText(i));
                const int precisa = (abas->elideMode() == Qt::ElideNone ? fm.size(0, texto).width()
                                                                         : fm.horizontalAdvance(texto)) + 8;
                if (r.right() >= abas->width() || r.left() < 0 || precisa > r.width())
                    cortes << Nome(w) + QStringLiteral(": aba \"%1\" precisa de %2 e tem %3 (barra de %4, pede %5)")
                                            .arg(abas->tabText(i)).arg(precisa).arg(r.width()).arg(abas->width())
                                            .arg(abas->sizeHint().width());
            }
        }
        // Os filhos inteiros dentro do pai, menos o conteúdo que rola.
        const bool rola = w->parentWidget() && qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget())
                          && static_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget())->viewport() == w->parentWidget();
        if (w != raiz && !rola && w->parentWidget() && !w->parentWidget()->rect().contains(w->geometry()))
            cortes << Nome(w) + QStringLiteral(": sai de %1").arg(Nome(w->parentWidget()));
        QList<QWidget*> filhos;
        for (QObject* o : w->children()) {
            auto* f = qobject_cast<QWidget*>(o);
            if (f && !f->isWindow() && f->isVisible()) filhos << f;
        }
        // Um botão não fica por cima de outro controle.
        for (int i = 0; i < filhos.size(); ++i)
            for (int j = i + 1; j < filhos.size(); ++j) {
                const bool botao = qobject_cast<TBotao*>(filhos[i]) || qobject_cast<QAbstractButton*>(filhos[i])
                                   || qobject_cast<TBotao*>(filhos[j]) || qobject_cast<QAbstractButton*>(filhos[j]);
                if (botao && filhos[i]->geometry().intersects(filhos[j]->geometry()))
                    cortes << Nome(filhos[i]) + QStringLiteral(" sobrepõe ") + Nome(filhos[j])
                                  + QStringLiteral(" (%1 e %2 em %3 de %4)")
                                        .arg(filhos[i]->geometry().x()).arg(filhos[j]->geometry().x())
                                        .arg(w->width()).arg(w->minimumSizeHint().width());
            }
        for (QWidget* f : filhos) confere(f);
    };
    confere(raiz);
    return cortes;
}

// As células de uma grade com o texto cortado (sem caber na largura da
// coluna, ou, quebrando em linhas, na altura da linha), uma por corte.
QStringList CelulasCortadas(QTableView* grade)
{
    QStringList cortes;
    const QFontMetrics fm(grade->font());
    const int margem = 2 * (grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1);
    for (int l = 0; l < grade->model()->rowCount(); ++l)
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            if (grade->isColumnHidden(c)) continue;
            const QString t = grade->model()->index(l, c).data().toString();
            const int largura = grade->columnWidth(c) - margem;
            const bool cabe = grade->wordWrap()
                                  ? fm.boundingRect(QRect(0, 0, largura, 100000), Qt::TextWordWrap, t).height() <=
                                        grade->rowHeight(l)
                                  : fm.horizontalAdvance(t) <= largura;
            if (!cabe)
                cortes << QStringLiteral("%1 (%2, %3): \"%4\" em %5x%6")
                              .arg(grade->objectName())
                              .arg(l)
                              .arg(c)
                              .arg(t)
                              .arg(grade->columnWidth(c))
                              .arg(grade->rowHeight(l));
        }
    return cortes;
}

// A janela inteira na área livre da tela.
QString ForaDaTela(QWidget* janela)
{
    const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect r = janela->frameGeometry();
    if (livre.contains(r) && livre.contains(janela->geometry())) return {};
    return QStringLiteral("%1 em (%2, %3) %4x%5, fora da tela")
        .arg(Nome(janela)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

TEST_F(JanelaEm1024, AbreMaximizadaETelasLargasNaoRolamParaOsLados)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 768));
    Entra();
    AbreComoAPartida();
    EXPECT_TRUE(janela->isMaximized());
    EXPECT_EQ(janela->frameGeometry().width(), 1024);

    struct TTelaLarga {
        const char* nome;
        TTelaId tela;
        QString aba; // vazia: a tela sem abas
    } telas[] = {
        {"fechamento da venda", TTelaId::FechamentoVenda, {}},
        {"configurações, aba fiscal", TTelaId::Configuracoes, QStringLiteral("Fiscal")},
    };
    for (const TTelaLarga& t : telas) {
        SCOPED_TRACE(t.nome);
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->IDTela = 0;
        janela->AbreTela(t.tela);
        Processa();
        ASSERT_TRUE(janela->FrameAtual);
        ASSERT_EQ(janela->TelaAtual, t.tela);
        if (!t.aba.isEmpty()) {
            bool achou = false;
            for (QTabWidget* abas : janela->FrameAtual->findChildren<QTabWidget*>())
                for (int i = 0; i < abas->count(); ++i)
                    if (abas->tabText(i).remove(QLatin1Char('&')) == t.aba) {
                        abas->setCurrentIndex(i);
                        achou = true;
                    }
            ASSERT_TRUE(achou);
            Processa();
        }
        QScrollArea* rolagem = janela->ScrollViews;
        ASSERT_NE(rolagem, nullptr);
        EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible())
            << janela->FrameAtual->minimumSizeHint().width() << " > " << rolagem->viewport()->width();
    }
}

TEST_F(JanelaEm1024, DialogosMostramOTituloInteiroEOAcrescimoAbreCentrado)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    Entra();
    AbreComoAPartida();
    janela->AbreTela(TTelaId::Caixa);
    Processa();
    QWidget* dono = janela->FrameAtual ? static_cast<QWidget*>(janela->FrameAtual.data()) : janela.get();

    // Os diálogos de digitar um dado com os títulos que o programa usa.
    struct TDialogo {
        QString titulo;
        std::function<QDialog*()> cria;
    } dialogos_[] = {
        {QStringLiteral("Abrir Caixa"), [dono] { return new TAberturaCaixaView(dono); }},
        {QStringLiteral("Alterar quantidade"),
         [dono] {
             auto* d = new TInputValorView(dono);
             d->SetTitulo(QStringLiteral("Alterar quantidade"));
             return d;
         }},
        {QStringLiteral("Quantidade a remover"),
         [dono] {
             auto* d = new TInputValorView(dono);
             d->SetTitulo(QStringLiteral("Quantidade a remover"));
             return d;
         }},
        {QStringLiteral("CPF do consumidor"),
         [dono] {
             auto* d = new TInputDocView(dono);
             d->SetTitulo(QStringLiteral("CPF do consumidor"));
             return d;
         }},
        {QStringLiteral("Nome do consumidor (opcional)"),
         [dono] {
             auto* d = new TInputTextoView(dono);
             d->SetTitulo(QStringLiteral("Nome do consumidor (opcional)"));
             return d;
         }},
        // As perguntas do Inutilizar da lista de NF sem NF selecionada.
        {QStringLiteral("Série da numeração a inutilizar (modelo 55)"),
         [dono] {
             auto* d = new TInputTextoView(dono);
             d->SetTitulo(QStringLiteral("Série da numeração a inutilizar (modelo 55)"));
             return d;
         }},
        {QStringLiteral("Último número a inutilizar (o mesmo para um número só)"),
         [dono] {
             auto* d = new TInputTextoView(dono);
             d->SetTitulo(QStringLiteral("Último número a inutilizar (o mesmo para um número só)"));
             return d;
         }},
    };
    for (const TDialogo& c : dialogos_) {
        SCOPED_TRACE(c.titulo.toStdString());
        std::unique_ptr<QDialog> d(c.cria());
        d->show();
        Processa();
        EXPECT_EQ(d->windowTitle(), c.titulo);
        EXPECT_GE(d->width(), LarguraDoTitulo(c.titulo));
        // Os controles acompanham a largura: nenhum sai da janela.
        for (QWidget* filho : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!filho->isVisible()) continue;
            EXPECT_TRUE(d->rect().contains(filho->geometry())) << filho->objectName().toStdString();
        }
        d->close();
    }

    // O acréscimo: o grupo fala de acréscimo e a janela abre no centro da
    // janela principal, como a do desconto.
    for (const int tipo : {0, 1}) {
        SCOPED_TRACE(tipo);
        TAjustePrecoView ajuste(dono);
        ajuste.DefineTipo(tipo);
        ajuste.show();
        Processa();
        EXPECT_EQ(ajuste.RadioGroupDesconto->title(),
                  tipo == 0 ? QStringLiteral("Forma de desconto") : QStringLiteral("Forma de acréscimo"));
        const QPoint centro = janela->frameGeometry().center();
        const QPoint meio = ajuste.frameGeometry().center();
        EXPECT_LE(std::abs(meio.x() - centro.x()), 2) << meio.x() << " x " << centro.x();
        EXPECT_LE(std::abs(meio.y() - centro.y()), 2) << meio.y() << " x " << centro.y();
        ajuste.close();
    }
}

// As telas de lista e de edição que o uso mostrou cortadas e as janelas de
// busca, de ajuste e de visualização que elas abrem: inteiras na tela.
TEST_F(JanelaEm1024, TelasEJanelasAbremInteiras)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    Entra();
    AbreComoAPartida();
    // Um cliente, um produto e uma venda com a NF recusada por um motivo
    // comprido, como vêm da SEFAZ.
    banco.Executa(QStringLiteral("UPDATE CLIENTES SET FANTASIA = 'CONSUMIDOR' WHERE ID = 1"));
    banco.Executa(QStringLiteral(
        "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, CUSTO, ESTOQUE, MINIMO, "
        "ATIVO, BALANCA) VALUES (1, 1, 1, '1', 'PRODUTO DE TESTE', 'UN', 12345.67, 1, 1000, 0, TRUE, FALSE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (5, 1, 1, TRUE)"));
    int venda = 0;
    ASSERT_TRUE(NovoVendaModel()->grava(1, 1, 1, 5, venda));
    banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO) "
                                 "VALUES (%1, %2, 1, 'ITEM', 10, 1, 0)")
                      .arg(venda)
                      .arg(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM PRODUTOS"))));
    NovoVendaModel()->reanalisa(venda);
    banco.Executa(QStringLiteral(
        "INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA, DATA_CADASTRO, HORA_CADASTRO, CSTAT, XMOTIVO) "
        "VALUES (65, 1, 321, 3, %1, CURRENT_DATE, CURRENT_TIME, 778, "
        "'Rejeição: Informado NCM inexistente [nItem:1] - o NCM 99999999 do produto PRODUTO DE TESTE não consta da "
        "tabela NCM vigente; confira o NCM no cadastro de produtos, salve o produto e transmita a nota de novo')")
                      .arg(venda));
    // Um recebimento de descrição comprida no balanço.
    banco.Executa(QStringLiteral(
        "INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, VALOR, DATA, HORA, ATIVO, "
        "DESCR) VALUES (%1, 5, 1, 1, 10, CURRENT_DATE, CURRENT_TIME, TRUE, 'PAGAMENTO DA VENDA Nº %1 EM DINHEIRO NO "
        "CAIXA 5 - PIZZA GRANDE MEIA CALABRESA MEIA QUATRO QUEIJOS COM BORDA RECHEADA')")
                      .arg(venda));

    struct TTelaInteira {
        const char* nome;
        TTelaId tela;
        int modo;
    } telas[] = {
        {"lista de NF-e", TTelaId::NFe, 0},
        {"lista de NFC-e", TTelaId::NFCe, 0},
        {"balanço", TTelaId::Balanco, 0},
        {"NF-e nova", TTelaId::NFeCadastro, 1},
        {"CT-e novo", TTelaId::CTeCadastro, 1},
        {"CT-e OS novo", TTelaId::CTeOSCadastro, 1},
        {"vendas", TTelaId::Vendas, 0},
        {"configurações", TTelaId::Configuracoes, 0},
    };
    for (const TTelaInteira& t : telas) {
        SCOPED_TRACE(t.nome);
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->IDTela = 0;
        janela->ModoTela = t.modo;
        janela->AbreTela(t.tela);
        Processa();
        ASSERT_TRUE(janela->FrameAtual);
        ASSERT_EQ(janela->TelaAtual, t.tela);
        if (t.tela == TTelaId::Vendas) {
            auto* situacao = janela->FrameAtual->findChild<QLabel*>(QStringLiteral("LabelcStatNF"));
            ASSERT_NE(situacao, nullptr);
            EXPECT_TRUE(situacao->text().contains(QStringLiteral("NCM inexistente"))) << situacao->text().toStdString();
        }
        if (t.tela == TTelaId::NFCe) {
            auto* situacao = janela->FrameAtual->findChild<QLabel*>(QStringLiteral("LabelStatus"));
            ASSERT_NE(situacao, nullptr);
            EXPECT_TRUE(situacao->text().contains(QStringLiteral("NCM inexistente"))) << situacao->text().toStdString();
        }
        if (t.tela == TTelaId::Balanco) {
            auto* receitas = janela->FrameAtual->findChild<QTableView*>(QStringLiteral("DBGridReceitas"));
            ASSERT_NE(receitas, nullptr);
            EXPECT_EQ(receitas->model()->rowCount(), 1);
            for (QTableView* g : janela->FrameAtual->findChildren<QTableView*>()) {
                const QStringList cortes = CelulasCortadas(g);
                EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
            }
        }
        // Cada aba da tela, uma por vez.
        QList<QTabWidget*> abas = janela->FrameAtual->findChildren<QTabWidget*>();
        QList<std::pair<QTabWidget*, int>> paginas{{nullptr, 0}};
        for (QTabWidget* a : abas)
            for (int i = 0; i < a->count(); ++i) paginas.append({a, i});
        for (const auto& [a, i] : paginas) {
            if (a) {
                a->setCurrentIndex(i);
                Processa();
            }
            SCOPED_TRACE(a ? a->tabText(i).toStdString() : std::string());
            EXPECT_FALSE(janela->ScrollViews->horizontalScrollBar()->isVisible())
                << janela->FrameAtual->minimumSizeHint().width() << " > " << janela->ScrollViews->viewport()->width();
            const QStringList cortes = Cortes(janela->FrameAtual.data());
            EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
        }
    }

    janela->AbreTela(TTelaId::Nenhuma);
    Processa();
    struct TJanela {
        const char* nome;
        std::function<QDialog*()> cria;
    } janelas[] = {
        {"busca de cliente", [this] { return new TBuscaClienteView(janela.get()); }},
        {"busca de produto", [this] { return new TBuscaProdutoView(janela.get()); }},
        {"ajuste de tributações", [this] { return new TAjusteTribProdView(janela.get()); }},
    };
    for (const TJanela& j : janelas) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> d(j.cria());
        d->show();
        Processa();
        const QString fora = ForaDaTela(d.get());
        EXPECT_TRUE(fora.isEmpty()) << fora.toStdString();
        // Centrada na janela principal.
        const QPoint centro = janela->frameGeometry().center();
        const QPoint meio = d->frameGeometry().center();
        EXPECT_LE(std::abs(meio.x() - centro.x()), 2) << meio.x() << " x " << centro.x();
        EXPECT_LE(std::abs(meio.y() - centro.y()), 2) << meio.y() << " x " << centro.y();
        const QStringList cortes = Cortes(d.get());
        EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
        d->close();
    }

    // A visualização de um relatório (a lista de compras), aberta de uma
    // janela pequena no alto da tela: a janela modal aparece inteira na tela,
    // com a barra de título à vista.
    QWidget dono;
    dono.setGeometry(0, 0, 320, 120);
    dono.show();
    Processa();
    TRelatorioPreparado lista;
    lista.Titulo = QStringLiteral("Lista de Compras");
    lista.Paginas.emplace_back();
    QString fora = QStringLiteral("não abriu");
    QStringList cortes;
    QTimer::singleShot(0, &dono, [&] {
        // Limite: a janela modal aparece na primeira volta do laço dela.
        for (int i = 0; i < 50 && !QApplication::activeModalWidget(); ++i) QCoreApplication::processEvents();
        if (QWidget* v = QApplication::activeModalWidget()) {
            Processa();
            fora = ForaDaTela(v);
            cortes = Cortes(v);
            v->close();
        }
    });
    VisualizaRelatorio(lista, &dono);
    EXPECT_TRUE(fora.isEmpty()) << fora.toStdString();
    EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
}

// Os editores com todas as abas à mostra (a de tributações do item
// também), o caixa com um item de descrição comprida e as telas de
// pagamento: nenhuma legenda, caixa, aba ou título de coluna cortado e
// nenhuma grade rolando para os lados.
TEST_F(JanelaEm1024, EditoresCaixaEPagamentosInteiros)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    Entra();
    AbreComoAPartida();
    banco.Executa(QStringLiteral(
        "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, CUSTO, ESTOQUE, MINIMO, "
        "ATIVO, BALANCA) VALUES (1, 1, 1, '1', 'PIZZA GRANDE MEIA CALABRESA MEIA QUATRO QUEIJOS COM BORDA RECHEADA', "
        "'UN', 12345.67, 1, 1000, 0, TRUE, FALSE)"));
    // O caixa aberto é o desta estação (o do carrinho abaixo).
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (5, 1, %1, TRUE)")
                      .arg(Config->GetTerminal()));
    int venda = 0;
    ASSERT_TRUE(NovoVendaModel()->grava(1, 1, 1, 5, venda));
    const int produto = banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM PRODUTOS"));
    banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO) "
                                 "VALUES (%1, %2, 1, 'ITEM', 10, 1, 0)")
                      .arg(venda)
                      .arg(produto));
    NovoVendaModel()->reanalisa(venda);
    // No carrinho do caixa, o último item com a descrição mais comprida que
    // a coluna guarda (120 letras, como a de uma pizza de três sabores).
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                 "DESCONTO, DATA, HORA) VALUES (%1, 1, 1, %2, 'PIZZA GRANDE 1/3 CALABRESA ACEBOLADA 1/3 "
                                 "QUATRO QUEIJOS 1/3 FRANGO COM CATUPIRY BORDA RECHEADA DE CHEDDAR SEM AZEITONA', 10, 1, 0, "
                                 "CURRENT_DATE, CURRENT_TIME)")
                      .arg(Config->GetTerminal())
                      .arg(produto));

    struct TTelaInteira {
        const char* nome;
        TTelaId tela;
        int modo;
        int id;
    } telas[] = {
        {"NF-e nova", TTelaId::NFeCadastro, 1, 0},
        {"CT-e novo", TTelaId::CTeCadastro, 1, 0},
        {"CT-e OS novo", TTelaId::CTeOSCadastro, 1, 0},
        {"MDF-e novo", TTelaId::MDFeCadastro, 1, 0},
        {"configurações", TTelaId::Configuracoes, 0, 0},
        {"caixa", TTelaId::Caixa, 0, 0},
        {"fechamento da venda", TTelaId::FechamentoVenda, 0, 0},
        {"pagamentos da venda", TTelaId::VendaPagamentos, 0, venda},
        {"parcelas da venda", TTelaId::VendaParcelas, 0, venda},
    };
    for (const TTelaInteira& t : telas) {
        SCOPED_TRACE(t.nome);
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->IDTela = t.id;
        janela->ModoTela = t.modo;
        janela->AbreTela(t.tela);
        Processa();
        ASSERT_TRUE(janela->FrameAtual);
        ASSERT_EQ(janela->TelaAtual, t.tela);
        if (t.tela == TTelaId::Caixa) {
            auto* titulo = janela->FrameAtual->findChild<QLabel*>(QStringLiteral("LabelTitulo"));
            ASSERT_NE(titulo, nullptr);
            EXPECT_TRUE(titulo->text().startsWith(QStringLiteral("ÚLTIMO ITEM: PIZZA GRANDE"))) << titulo->text().toStdString();
        }
        QList<QTabWidget*> abas = janela->FrameAtual->findChildren<QTabWidget*>();
        // As abas que só aparecem com dados (a de tributações do item) à mostra.
        for (QTabWidget* a : abas)
            for (int i = 0; i < a->count(); ++i) a->setTabVisible(i, true);
        Processa();
        QList<std::pair<QTabWidget*, int>> paginas{{nullptr, 0}};
        for (QTabWidget* a : abas)
            for (int i = 0; i < a->count(); ++i) paginas.append({a, i});
        for (const auto& [a, i] : paginas) {
            if (a) {
                a->setCurrentIndex(i);
                Processa();
            }
            SCOPED_TRACE(a ? a->tabText(i).toStdString() : std::string());
            EXPECT_FALSE(janela->ScrollViews->horizontalScrollBar()->isVisible())
                << janela->FrameAtual->minimumSizeHint().width() << " > " << janela->ScrollViews->viewport()->width();
            const QStringList cortes = Cortes(janela->FrameAtual.data());
            EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
        }
        // Cada tipo de venda inteiro na caixa de escolha (o consumidor sem
        // cadastro só tem à vista: os outros entram à mão).
        if (auto* tipo = janela->FrameAtual->findChild<QComboBox*>(QStringLiteral("ComboBoxTipoVenda"))) {
            for (const char* t : {"PARCELADA", "CONSIGNADA"})
                if (tipo->findText(QLatin1String(t)) < 0) tipo->addItem(QLatin1String(t));
            for (int i = 0; i < tipo->count(); ++i) {
                SCOPED_TRACE(tipo->itemText(i).toStdString());
                tipo->setCurrentIndex(i);
                Processa();
                const QStringList cortes = Cortes(janela->FrameAtual.data());
                EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
            }
        }
        // Com "Ativos" desmarcado o botão de excluir vira o de restaurar,
        // de legenda mais comprida: inteira também.
        if (auto* ativos = janela->FrameAtual->findChild<QCheckBox*>(QStringLiteral("CheckBoxAtivos"))) {
            SCOPED_TRACE("sem Ativos");
            ativos->setChecked(false);
            Processa();
            const QStringList cortes = Cortes(janela->FrameAtual.data());
            EXPECT_TRUE(cortes.isEmpty()) << cortes.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Roda os testes acima num processo com uma tela de 1024x768.
TEST(TelaPequena, ProgramaNumaTelaDe1024x768)
{
    if (!qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString config = pasta.filePath(QStringLiteral("tela.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1024, "height": 768,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(VarTelaPequena), QStringLiteral("1"));
    env.remove(QStringLiteral("BALVEX_MATRIZ_SERVE"));
    FilhoSemBuscaDeVazamentos(env);
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    MorreComOTeste(filho);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JanelaEm1024.*")});
    // Limite largo só para o teste não ficar parado se o filho travar.
    ASSERT_TRUE(filho.waitForFinished(240000));
    const QString saida = QString::fromUtf8(filho.readAll());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 4 tests."))) << saida.toStdString();
}

}  // namespace tela_pequena_test
