/*
 * Shows the program's dialogs with Qt windows: message boxes, questions, typed inputs, file
 * pickers, a calendar and a calculator. A request enters through the presenter class, which builds
 * a window on the stack, runs it modally and changes the caller's value only after the user
 * accepts. Message boxes and questions share one path that first turns a caller-location title
 * into something readable, logging the location, and then fills and sizes the box. File pickers
 * share one setup that forces Qt's own dialog and the program's locale. The presenter keeps no
 * state between calls; what calls do share is the location pattern and the lock around the log.
 */
#include "widgets/QuorApresentadorQt.h"

#include "data/QuorEntradaComZero.h"

#include "widgets/view.input_doc.h"
#include "widgets/view.input_memo.h"
#include "widgets/view.input_texto.h"
#include "widgets/view.input_valor.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Textos do programa usam #13 como quebra de linha; a tela quer "\n".
QString quebrasParaTela(QString texto)
{
    // The pair must go first: if lone CRs were replaced before it, "a\r\nb" would become "a\n\nb"
    // and show an extra blank line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// Owner for a new dialog. The modal window wins, so a box opened from inside another dialog stays
// above that dialog. The result is null when the application has no active window, and the dialog
// then opens without a parent.
QWidget* janelaDona()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A lista de arquivos do diálogo com as datas e os tamanhos no idioma do
// programa (pt_BR): a lista do Qt os escreve no idioma da máquina, que pode
// ser outro ("16 Dec 2026").
class TArquivosNoIdioma final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Rewrites just the text shown in the date column (3) and the size column (1). Other roles,
    // other columns, folder sizes and invalid dates go on to the base class, so they look as the
    // source model gives them.
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        auto* arquivos = qobject_cast<QFileSystemModel*>(sourceModel());
        if (papel == Qt::DisplayRole && arquivos && indice.isValid()) {
            // The file system model only understands its own indexes, so the proxy's index is
            // mapped back before asking for the date or the size.
            const QModelIndex origem = mapToSource(indice);
            if (indice.column() == 3) {
                const QDateTime quando = arquivos->lastModified(origem);
                if (quando.isValid()) return QLocale().toString(quando, QLocale::ShortFormat);
            } else if (indice.column() == 1 && !arquivos->isDir(origem)) {
                return QLocale().formattedDataSize(arquivos->size(origem), 1, QLocale::DataSizeTraditionalFormat);
            }
        }
        return QIdentityProxyModel::data(indice, papel);
    }
};

// O diálogo de arquivos do próprio Qt (o mesmo em toda máquina), no idioma do
// programa: textos traduzidos (InstalaTraducoesQt) e datas em pt_BR.
void PreparaDialogoArquivo(QFileDialog& dialogo)
{
    // This comes first because the proxy model and the "treeView" child used below belong to Qt's
    // own dialog; a native one has neither.
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.setLocale(QLocale());
    // The dialog is the proxy's parent and deletes it, so nothing needs to be released here.
    dialogo.setProxyModel(new TArquivosNoIdioma(&dialogo));
    // Tamanho, tipo e data inteiros; o nome fica com o resto da largura.
    if (auto* lista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* cabecalho = lista->header();
        cabecalho->setStretchLastSection(false);
        cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
        // Covers columns 1 to 3; column 0, the name, was set to stretch above. Stretching the last
        // section had to be turned off, or the date column would compete for the spare width.
        for (int coluna = 1; coluna < 4; ++coluna) cabecalho->setSectionResizeMode(coluna, QHeaderView::ResizeToContents);
    }
}

} // namespace

// --- janelas do apresentador Qt ---------------------------------------------------

namespace {

// Date picker with OK and Cancelar. It stores no result of its own: whoever runs it reads the
// selected date from the public Calendario after exec returns Accepted, while the window object
// still exists.
class TCalendarioView : public QDialog {
public:
    TCalendarioView(const QString& titulo, const QDate& data, QWidget* pai)
        : QDialog(pai)
    {
        setObjectName(QStringLiteral("CalendarioView"));
        setWindowTitle(titulo);
        Calendario = new QCalendarWidget(this);
        Calendario->setObjectName(QStringLiteral("Calendario"));
        Calendario->setSelectedDate(data);
        Calendario->setGridVisible(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        ok->setDefault(true);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelar->setObjectName(QStringLiteral("btnCancelar"));
        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        botoes->addWidget(ok);
        botoes->addWidget(cancelar);
        auto* arranjo = new QVBoxLayout(this);
        arranjo->addWidget(Calendario);
        arranjo->addLayout(botoes);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        // Activating a day, by double click or Enter on the calendar, accepts the window just as
        // OK does.
        connect(Calendario, &QCalendarWidget::activated, this, &QDialog::accept);
    }
    QCalendarWidget* Calendario = nullptr;
};

// Calculator window around TMotorCalculadora. Buttons and keyboard both end in Tecla, which feeds
// the engine and shows its text; the engine's events travel through TRepassa to the caller's
// handler. That handler is held by reference, so it must outlive the window.
class TCalculadoraView : public QDialog {
public:
    TCalculadoraView(const QString& titulo, IEventosCalculadora& eventos, QWidget* pai)
        : QDialog(pai), m_eventos(eventos), m_motor(nullptr)
    {
        setObjectName(QStringLiteral("CalculadoraView"));
        setWindowTitle(titulo);
        // The relay follows m_dono without testing it, so it is set before the engine receives the
        // relay's address. That is why the engine starts with a null handler in the initializer
        // list and is replaced on the next line.
        m_repassa.m_dono = this;
        m_motor = TMotorCalculadora(&m_repassa);

        Visor = new QLineEdit(QStringLiteral("0"), this);
        Visor->setObjectName(QStringLiteral("Visor"));
        Visor->setReadOnly(true);
        Visor->setAlignment(Qt::AlignRight);
        // O foco começa no visor: o que se digita vai para a conta (o visor
        // só de leitura repassa as teclas) e o Enter é o "=".
        Visor->setFocusPolicy(Qt::StrongFocus);
        QFont f = Visor->font();
        f.setPointSize(16);
        Visor->setFont(f);

        auto* grade = new QGridLayout;
        // Keypad by row and column, one character per key. "\b" is character 8, the backspace key,
        // and nullptr marks the cell already covered by "=", which spans columns 2 and 3 of the
        // last row.
        const char* teclas[5][4] = {
            {"C", "\b", "%", "/"},
            {"7", "8", "9", "x"},
            {"4", "5", "6", "-"},
            {"1", "2", "3", "+"},
            {"0", ",", "=", nullptr},
        };
        for (int l = 0; l < 5; ++l) {
            for (int c = 0; c < 4; ++c) {
                if (!teclas[l][c]) continue;
                const QChar k = QLatin1Char(teclas[l][c][0]);
                // The arrow is only the label; the key sent to the engine is still character 8.
                // The object name likewise uses "BS", giving Tecla_BS next to names such as
                // Tecla_7.
                auto* b = new QPushButton(k == QChar(8) ? QStringLiteral("←") : QString(k), this);
                b->setObjectName(QStringLiteral("Tecla_") + (k == QChar(8) ? QStringLiteral("BS") : QString(k)));
                // Ao alcance do Tab (o Espaço aperta a tecla com o foco); o
                // clique não tira o foco de onde está, e o Enter segue sendo
                // o "=" em qualquer tecla.
                b->setFocusPolicy(Qt::TabFocus);
                // Push buttons inside a dialog are auto-default, and a focused one would take
                // Enter as a click. With this off, Enter goes up to keyPressEvent and becomes "=".
                b->setAutoDefault(false);
                b->setMinimumSize(48, 40);
                // The key is captured by value because k ends with each turn of the loop, while
                // the button can be clicked much later.
                connect(b, &QPushButton::clicked, this, [this, k] { Tecla(k); });
                if (k == QLatin1Char('=')) {
                    grade->addWidget(b, l, c, 1, 2);
                } else {
                    grade->addWidget(b, l, c);
                }
            }
        }
        auto* arranjo = new QVBoxLayout(this);
        arranjo->addWidget(Visor);
        arranjo->addLayout(grade);
        // Centres the window on the usable area of its screen. The size hint stands in for the
        // real size, which is not final before the window is shown. With the centre at (959, 519)
        // and a hint of 240 x 320, the window moves to (839, 359).
        if (QScreen* tela = screen()) {
            const QSize tam = sizeHint();
            move(tela->availableGeometry().center() - QPoint(tam.width() / 2, tam.height() / 2));
        }
        Visor->setFocus();
    }

    // Single entry for clicks and typed keys. The display is read back from the engine after each
    // key, so it never keeps a value apart from the engine's.
    void Tecla(QChar k)
    {
        m_motor.Tecla(k);
        Visor->setText(m_motor.TextoVisor());
    }

    QLineEdit* Visor = nullptr;

protected:
    // Turns typed keys into keypad keys. Enter, Backspace and Delete are picked by key code,
    // before the text is looked at, and return at once so that QDialog does not handle them too.
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString t = e->text();
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Tecla(QLatin1Char('='));
            return;
        case Qt::Key_Backspace:
            Tecla(QChar(8));
            return;
        case Qt::Key_Delete:
            Tecla(QLatin1Char('C'));
            return;
        default:
            break;
        }
        // Keys that produce no text, such as Shift or the arrows, skip this block; the size test
        // also keeps at(0) within the string.
        if (t.size() == 1) {
            QChar k = t.at(0);
            // Brings alternative keys to the form the engine receives from the buttons: "."
            // becomes ",", "*" and "X" become "x", and "c" becomes "C". Typing 2.5*4 therefore
            // sends 2 , 5 x 4.
            if (k == QLatin1Char('.')) k = QLatin1Char(',');
            if (k == QLatin1Char('*') || k == QLatin1Char('X')) k = QLatin1Char('x');
            if (k == QLatin1Char('c')) k = QLatin1Char('C');
            if (QStringLiteral("0123456789,+-x/%=C").contains(k)) {
                Tecla(k);
                return;
            }
        }
        // What is not a calculator key keeps the dialog's usual behaviour, such as Esc closing the
        // window.
        QDialog::keyPressEvent(e);
    }

private:
    // Passes the engine's events on to the handler given to the window. It points back to the
    // window without owning it, which works because it is a member and lives exactly as long.
    struct TRepassa : IEventosCalculadora {
        TCalculadoraView* m_dono = nullptr;
        void VisorAlterado(double v) override { m_dono->m_eventos.VisorAlterado(v); }
        void TeclaPressionada(QChar k) override { m_dono->m_eventos.TeclaPressionada(k); }
    };
    IEventosCalculadora& m_eventos;
    // Declared before m_motor, so it is built first and destroyed last: the engine never outlives
    // the object it reports to.
    TRepassa m_repassa;
    TMotorCalculadora m_motor;
};

// Reaches the box's labels by the names Qt gives them. Call it after the texts are set, since the
// informative label exists only when there is informative text; a label that is not found is
// simply skipped.
void negritoNoTitulo(QMessageBox& caixa)
{
    if (auto* rotulo = caixa.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont f = rotulo->font();
        f.setBold(true);
        rotulo->setFont(f);
        rotulo->setTextFormat(Qt::PlainText);
        // O título (o local da mensagem) aparece inteiro numa linha: a caixa
        // mede a largura com a fonte comum e quebraria ou cortaria o negrito.
        const QFontMetrics medida(f);
        int largura = 0;
        for (const QString& linha : caixa.text().split(QLatin1Char('\n')))
            largura = std::max(largura, medida.horizontalAdvance(linha));
        // The longest line plus one average character, limited to 900 pixels. A title 400 wide
        // with an average of 8 gets 408; one 1200 wide gets 900.
        rotulo->setMinimumWidth(std::min(largura + medida.averageCharWidth(), 900));
    }
    if (auto* corpo = caixa.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // Shows the message as typed, so angle brackets in it are not taken for rich text.
        corpo->setTextFormat(Qt::PlainText);
    }
}

// O local de quem chamou, que os avisos trazem como título: "TClasse - metodo:
// Linha: 12", "TClasse.metodo", "Unidade.rotina: Linha: 12", "model.cte -
// rotina: Linha: 12" (unidade de rotinas fora de classes com o separador das
// classes), às vezes seguido de " - " e um título de verdade.
const QRegularExpression& padraoLocal()
{
    // Built once and reused. "TVenda - Grava: Linha: 12 - Aviso" matches and captures "Aviso";
    // "TVenda.Grava" matches with an empty capture. "Total - geral" does not match, because the
    // class form needs a capital after the T and the last form needs a line number. Loosening
    // either would send ordinary titles to the log.
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:T[A-Z]\w*(?: - |\.)\w+(?:: Linha: \d+)?|[a-z]\w*(?:\.\w+)+ - \w+(?:: Linha: \d+)?|[\w.]+: Linha: \d+)(?: - (.+))?$)"));
    return re;
}

// Linha do Erros.log com o local e a mensagem que o usuário viu.
void registraLocal(const QString& local, const QString& texto)
{
    // One lock for the whole process, as TituloParaUsuario is public and may be called from more
    // than one thread. Without it, their appends to the log could overlap.
    static QMutex trava;
    // Logging must not get in the way of the message: an exception from building or writing the
    // line ends here and the caller carries on to show the box.
    try {
        QString mensagem = texto;
        // Line breaks become spaces so that each record takes one line of the log. The CR LF pair
        // goes first, to yield one space instead of two.
        mensagem.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        mensagem.replace(QLatin1Char('\r'), QLatin1Char(' '));
        mensagem.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                              QStringLiteral(" - ") + local + QStringLiteral(": ") + mensagem.trimmed() +
                              QLatin1Char('\n');
        // Taken only now, with the line ready, so another thread waits just for the write to the
        // file.
        QMutexLocker travado(&trava);
        AcrescentarArquivoPrivado(CaminhoPrograma(QStringLiteral(".\\Erros.log")), linha.toUtf8());
    } catch (...) {
    }
}

} // namespace

// Rewrites both arguments in place. With the title "TVenda.Grava" and the text "Sem
// estoque\r\nConfira o item", the location and the text are logged, the title becomes "Sem
// estoque" and the text "Confira o item". A title that does not match returns before anything is
// logged or changed.
void TituloParaUsuario(QString& titulo, QString& texto)
{
    const QRegularExpressionMatch m = padraoLocal().match(titulo.trimmed());
    if (!m.hasMatch()) return;
    // A classe e a linha ficam no log; a caixa diz o que aconteceu.
    registraLocal(titulo.trimmed(), texto);
    const QString resto = m.captured(1).trimmed();
    // A title that came after the location is used as it is, and the message stays whole; its
    // first line is taken only when there is no such title.
    if (!resto.isEmpty()) {
        titulo = resto;
        return;
    }
    // Sem título próprio: a primeira linha da mensagem vira o título.
    QStringList linhas = quebrasParaTela(texto).split(QLatin1Char('\n'));
    while (!linhas.isEmpty() && linhas.first().trimmed().isEmpty()) linhas.removeFirst();
    // A message with nothing but blank lines offers no title, so the title is emptied rather than
    // left showing the location.
    if (linhas.isEmpty()) {
        titulo.clear();
        return;
    }
    // Taking the line out of the list keeps it from appearing twice in the box. The blank lines
    // after it are dropped as well, so the body does not start with a gap; a one-line message
    // leaves the body empty.
    titulo = linhas.takeFirst().trimmed();
    while (!linhas.isEmpty() && linhas.first().trimmed().isEmpty()) linhas.removeFirst();
    texto = linhas.join(QLatin1Char('\n'));
}

namespace {

// Common preparation for messages and questions; the callers add their buttons afterwards. The
// title and the text are received by value because TituloParaUsuario changes them. Both texts must
// be set before negritoNoTitulo, which works on the labels they fill.
void montaCaixa(QMessageBox& caixa, QMessageBox::Icon icone, const QString& legenda, QString titulo, QString texto)
{
    TituloParaUsuario(titulo, texto);
    caixa.setObjectName(QStringLiteral("CaixaMensagem"));
    caixa.setIcon(icone);
    caixa.setWindowTitle(legenda);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setText(quebrasParaTela(titulo));
    caixa.setInformativeText(quebrasParaTela(texto));
    negritoNoTitulo(caixa);
    // A legenda da janela ("Informativo:", "Confirmação:") inteira na barra de
    // título, que também leva o ícone e os botões da janela: a caixa de uma
    // mensagem curta não fica mais estreita que isso.
    if (auto* rotulo = caixa.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont f = caixa.font();
        f.setBold(true);
        const int legendaInteira = QFontMetrics(f).horizontalAdvance(legenda) + 140;
        // Only ever widens what negritoNoTitulo chose. With a legend of 120 pixels the minimum is
        // 260: a title label of 60 grows to 260, and one of 408 stays as it is.
        rotulo->setMinimumWidth(std::max(rotulo->minimumWidth(), legendaInteira));
    }
}

// Each method opens its own window and blocks until it closes. Input methods return false on
// cancel and leave the caller's variable as it was.
class TApresentadorQt final : public IApresentadorDialogos, public IApresentadorValorComZero {
public:
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        // Um trabalho fora da thread da janela (uma consulta pela rede) que
        // avisa: a caixa abre na thread da janela, e o trabalho espera por ela.
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            // The lambda may capture by reference because the blocking call keeps this thread, and
            // so its arguments, waiting until the box closes. The thread test above is essential:
            // a blocking call to one's own thread would deadlock. The repeated call runs on the
            // application's thread, so it passes the test and opens the box.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { Mensagem(tipo, legenda, titulo, texto); },
                Qt::BlockingQueuedConnection);
            return;
        }
        // Warning is the starting choice, so a type other than Erro or Sucesso appears with that
        // icon.
        QMessageBox::Icon icone = QMessageBox::Warning;
        if (tipo == TTipoDialogo::Erro) icone = QMessageBox::Critical;
        if (tipo == TTipoDialogo::Sucesso) icone = QMessageBox::Information;
        QMessageBox caixa(janelaDona());
        montaCaixa(caixa, icone, legenda, titulo, texto);
        QPushButton* ok = caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("btnOK"));
        caixa.setDefaultButton(ok);
        // Esc and the window's close button count as OK, the only answer there is.
        caixa.setEscapeButton(ok);
        caixa.exec();
    }

    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        return Pergunta(legenda, titulo, texto, false);
    }

    bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        return Pergunta(legenda, titulo, texto, true);
    }

    // Sim / Não; Esc responde Não, Enter o botão padrão.
    bool Pergunta(const QString& legenda, const QString& titulo, const QString& texto, bool padraoSim)
    {
        QMessageBox caixa(janelaDona());
        montaCaixa(caixa, QMessageBox::Question, legenda, titulo, texto);
        QPushButton* sim = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        sim->setObjectName(QStringLiteral("btnSim"));
        QPushButton* nao = caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        nao->setObjectName(QStringLiteral("btnNao"));
        caixa.setDefaultButton(padraoSim ? sim : nao);
        // Closing the window also counts as Não, whichever button is the default. The comparison
        // below therefore yields true only for Sim itself.
        caixa.setEscapeButton(nao);
        caixa.exec();
        return caixa.clickedButton() == sim;
    }

    // Returns 6 for the first option, 7 for the second and 2 for Cancelar, Esc or closing the
    // window. The padrao argument uses the same 6 and 7 to choose the default button; other values
    // choose Cancelar.
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString& opcao1,
                       const QString& opcao2, int padrao) override
    {
        QMessageBox caixa(janelaDona());
        montaCaixa(caixa, QMessageBox::Question, legenda, titulo, texto);
        // Mesma função para os três: o Qt mantém a ordem em que entraram.
        QPushButton* b1 = caixa.addButton(opcao1, QMessageBox::ActionRole);
        b1->setObjectName(QStringLiteral("btnOpcao1"));
        QPushButton* b2 = caixa.addButton(opcao2, QMessageBox::ActionRole);
        b2->setObjectName(QStringLiteral("btnOpcao2"));
        QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::ActionRole);
        cancelar->setObjectName(QStringLiteral("btnCancelar"));
        caixa.setEscapeButton(cancelar);
        caixa.setDefaultButton(padrao == 6 ? b1 : padrao == 7 ? b2 : cancelar);
        caixa.exec();
        if (caixa.clickedButton() == b1) return 6;
        if (caixa.clickedButton() == b2) return 7;
        return 2;
    }

    bool InputData(const QString& titulo, QDate& data) override
    {
        TCalendarioView janela(titulo, data, janelaDona());
        if (janela.exec() != QDialog::Accepted) return false;
        // Read after exec has returned; the calendar is still alive because the window is a local
        // object.
        data = janela.Calendario->selectedDate();
        return true;
    }

    bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo, bool senha) override
    {
        TInputTextoView janela(janelaDona());
        janela.SetTitulo(titulo);
        janela.Obrigatorio = obrigatorio;
        janela.SetMinusculas(minusculo);
        janela.SetSenha(senha);
        janela.SetTexto(texto);
        janela.exec();
        // The answer is taken from Confirmado, not from what exec returns. The memo, value and
        // document inputs follow the same rule.
        if (!janela.Confirmado) return false;
        texto = janela.GetTexto();
        return true;
    }

    bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) override
    {
        TInputMemoView janela(janelaDona());
        janela.SetTitulo(titulo);
        janela.Minimo = minimo;
        janela.Maximo = maximo;
        janela.SetTexto(texto);
        janela.exec();
        if (!janela.Confirmado) return false;
        texto = janela.GetTexto();
        return true;
    }

    bool InputValor(const QString& titulo, Currency& valor, int decimais) override
    {
        return PedeValor(titulo, valor, decimais, false);
    }

    bool InputValorComZero(const QString& titulo, Currency& valor, int decimais) override
    {
        return PedeValor(titulo, valor, decimais, true);
    }

    // Shared by InputValor and InputValorComZero, which differ only in the AceitaZero flag given
    // to the window. A change here affects both.
    static bool PedeValor(const QString& titulo, Currency& valor, int decimais, bool aceitaZero)
    {
        TInputValorView janela(janelaDona());
        janela.SetTitulo(titulo);
        janela.Decimais = decimais;
        janela.AceitaZero = aceitaZero;
        janela.SetValor(valor);
        janela.exec();
        if (!janela.Confirmado) return false;
        valor = janela.GetValor();
        return true;
    }

    bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) override
    {
        TInputDocView janela(janelaDona());
        janela.SetTitulo(titulo);
        janela.Obrigatorio = obrigatorio;
        janela.SoCPF = somenteCPF;
        janela.SetDocumento(documento);
        janela.exec();
        if (!janela.Confirmado) return false;
        documento = janela.GetDocumento();
        return true;
    }

    bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        QFileDialog dialogo(janelaDona(), titulo, QString(), ConverteFiltroArquivos(filtro));
        dialogo.setObjectName(QStringLiteral("DialogoArquivo"));
        PreparaDialogoArquivo(dialogo);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setFileMode(QFileDialog::ExistingFile);
        // The list is tested before constFirst, which requires at least one element.
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
        arquivo = dialogo.selectedFiles().constFirst();
        return true;
    }

    bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        QFileDialog dialogo(janelaDona(), titulo, QString(), ConverteFiltroArquivos(filtro));
        dialogo.setObjectName(QStringLiteral("DialogoArquivo"));
        PreparaDialogoArquivo(dialogo);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        // Lets the user name a file that does not exist yet. For one that does, Qt's dialog asks
        // before accepting, since that confirmation is not turned off.
        dialogo.setFileMode(QFileDialog::AnyFile);
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
        arquivo = dialogo.selectedFiles().constFirst();
        return true;
    }

    bool SelecionaArquivos(const QString& titulo, const QString& filtro, const QString& pastaInicial,
                           QStringList& arquivos) override
    {
        QFileDialog dialogo(janelaDona(), titulo, pastaInicial, ConverteFiltroArquivos(filtro));
        dialogo.setObjectName(QStringLiteral("DialogoArquivo"));
        PreparaDialogoArquivo(dialogo);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setFileMode(QFileDialog::ExistingFiles);
        if (dialogo.exec() != QDialog::Accepted) return false;
        arquivos = dialogo.selectedFiles();
        // An accepted dialog with no files still counts as no choice. In that case the caller's
        // list has already been replaced by the empty one, whereas a cancel leaves it untouched.
        return !arquivos.isEmpty();
    }

    bool SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta) override
    {
        QFileDialog dialogo(janelaDona(), titulo, pastaInicial);
        dialogo.setObjectName(QStringLiteral("DialogoPasta"));
        PreparaDialogoArquivo(dialogo);
        dialogo.setFileMode(QFileDialog::Directory);
        // Goes together with the Directory mode set just above; Qt applies this option only in
        // that mode.
        dialogo.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
        pasta = dialogo.selectedFiles().constFirst();
        return true;
    }

    // Returns nothing: what the caller learns from the calculator arrives through eventos while
    // the window is open.
    void Calculadora(const QString& titulo, IEventosCalculadora& eventos) override
    {
        TCalculadoraView janela(titulo, eventos, janelaDona());
        janela.exec();
    }

    void AbreLink(const QString& endereco) override
    {
        // fromUserInput also accepts an address written without its scheme and completes it before
        // the system's handler opens it.
        QDesktopServices::openUrl(QUrl::fromUserInput(endereco));
    }
};

} // namespace

// Callers get only the interface, as the class itself is private to this unit. Since it has no
// fields, separate instances behave alike.
std::shared_ptr<IApresentadorDialogos> NovoApresentadorQt()
{
    return std::make_shared<TApresentadorQt>();
}
