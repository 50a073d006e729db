/*
 * Answers the program's dialogs from a script, so a test runs without a user. The Responde methods
 * and Cancela queue typed answers through Prepara; each question, prompt or picker builds a
 * TDialogoRegistrado and passes it to Atende, which takes the front answer if its type matches.
 * Messages and links are recorded without using an answer. TApresentadorDeTeste and
 * TesteComDialogos install a script through DefineApresentador, then check that no answer is left
 * over and put the earlier presenter back. AoAbrirJanelaModal works apart from the queue, driving
 * real modal windows from a timer.
 */
#include "tests/support/DialogosRoteirizados.h"

#include "data/QuorCore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Line breaks become the visible characters \r and \n, so a multi-line text still fits the
// one-line description. Inner quotes are not escaped: the result is meant for reading, not
// parsing.
QString aspas(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

QString TDialogoRegistrado::Descricao() const
{
    QString d = NomeTipoDialogo(Tipo);
    if (!Legenda.isEmpty()) d += QStringLiteral(" legenda=") + aspas(Legenda);
    d += QStringLiteral(" titulo=") + aspas(Titulo);
    if (!Texto.isEmpty()) d += QStringLiteral(" texto=") + aspas(Texto);
    // Padrao is printed only together with the options, so the 6 that ConfirmaSim records does not
    // show up here; a test has to read the field itself.
    if (!Opcoes.isEmpty()) {
        d += QStringLiteral(" opcoes=[") + Opcoes.join(QStringLiteral(", ")) + QStringLiteral("] padrao=")
             + QString::number(Padrao);
    }
    if (!Inicial.isEmpty()) d += QStringLiteral(" inicial=") + aspas(Inicial);
    if (!Filtro.isEmpty()) d += QStringLiteral(" filtro=") + aspas(Filtro);
    return d;
}

void PrintTo(const TDialogoRegistrado& d, std::ostream* saida)
{
    *saida << d.Descricao().toStdString();
}

TDialogosRoteirizados::~TDialogosRoteirizados() = default;

TDialogosRoteirizados& TDialogosRoteirizados::Prepara(TResposta resposta)
{
    m_respostas.push_back(std::move(resposta));
    return *this;
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeConfirma(bool sim)
{
    TResposta r{TTipoDialogo::Confirma};
    r.Confirmado = sim;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeOpcao(int resultado)
{
    // Confirmado keeps its default of true, so ConfirmaOpcoes hands back this number as it is,
    // including 2 for a cancel.
    TResposta r{TTipoDialogo::ConfirmaOpcoes};
    r.Opcao = resultado;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeData(const QDate& data)
{
    TResposta r{TTipoDialogo::InputData};
    r.Data = data;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeTexto(const QString& texto)
{
    TResposta r{TTipoDialogo::InputTexto};
    r.Texto = texto;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeMemo(const QString& texto)
{
    TResposta r{TTipoDialogo::InputMemo};
    r.Texto = texto;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeValor(Currency valor)
{
    TResposta r{TTipoDialogo::InputValor};
    r.Valor = valor;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeDoc(const QString& documento)
{
    TResposta r{TTipoDialogo::InputDoc};
    r.Texto = documento;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeAbreArquivo(const QString& arquivo)
{
    TResposta r{TTipoDialogo::AbreArquivo};
    r.Texto = arquivo;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeSalvaArquivo(const QString& arquivo)
{
    TResposta r{TTipoDialogo::SalvaArquivo};
    r.Texto = arquivo;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeArquivos(const QStringList& arquivos)
{
    TResposta r{TTipoDialogo::SelecionaArquivos};
    r.Lista = arquivos;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondePasta(const QString& pasta)
{
    TResposta r{TTipoDialogo::SelecionaPasta};
    r.Texto = pasta;
    return Prepara(r);
}

TDialogosRoteirizados& TDialogosRoteirizados::RespondeCalculadora(const QString& teclas)
{
    TResposta r{TTipoDialogo::Calculadora};
    r.Texto = teclas;
    return Prepara(r);
}

// Useful only for types that go through Atende. An answer queued for a message or a link would
// stay at the front and make every later question mismatch.
TDialogosRoteirizados& TDialogosRoteirizados::Cancela(TTipoDialogo tipo)
{
    TResposta r{tipo};
    r.Confirmado = false;
    r.Opcao = 2;
    return Prepara(r);
}

QList<TDialogoRegistrado> TDialogosRoteirizados::DoTipo(TTipoDialogo tipo) const
{
    QList<TDialogoRegistrado> lista;
    for (const auto& d : m_dialogos) {
        if (d.Tipo == tipo) lista << d;
    }
    return lista;
}

// Walks the full record once instead of joining Avisos and Erros, which keeps the three kinds in
// the order they were opened.
QStringList TDialogosRoteirizados::Mensagens() const
{
    QStringList lista;
    for (const auto& d : m_dialogos) {
        if (d.Tipo == TTipoDialogo::Aviso || d.Tipo == TTipoDialogo::Erro || d.Tipo == TTipoDialogo::Sucesso) {
            lista << d.Texto;
        }
    }
    return lista;
}

QStringList TDialogosRoteirizados::Avisos() const
{
    QStringList lista;
    for (const auto& d : DoTipo(TTipoDialogo::Aviso)) lista << d.Texto;
    return lista;
}

QStringList TDialogosRoteirizados::Erros() const
{
    QStringList lista;
    for (const auto& d : DoTipo(TTipoDialogo::Erro)) lista << d.Texto;
    return lista;
}

TDialogoRegistrado TDialogosRoteirizados::Ultimo() const
{
    // ADD_FAILURE does not stop the test, so an empty record is returned; constLast on an empty
    // list would be undefined.
    if (m_dialogos.isEmpty()) {
        ADD_FAILURE() << "Nenhum diálogo foi aberto";
        return {};
    }
    return m_dialogos.constLast();
}

void TDialogosRoteirizados::Limpa()
{
    m_dialogos.clear();
    m_respostas.clear();
}

// The dialog is recorded before the queue is checked, so unexpected ones also appear in Dialogos.
// On a type mismatch the prepared answer stays queued: with Confirma then InputTexto prepared, an
// InputTexto that comes first fails and is cancelled, and a Confirma that follows still gets its
// answer.
TDialogosRoteirizados::TResposta TDialogosRoteirizados::Atende(const TDialogoRegistrado& dialogo)
{
    m_dialogos << dialogo;
    if (m_respostas.empty()) {
        ADD_FAILURE() << "Diálogo inesperado (nenhuma resposta preparada): " << dialogo.Descricao().toStdString();
    } else if (m_respostas.front().Tipo != dialogo.Tipo) {
        ADD_FAILURE() << "Diálogo inesperado: " << dialogo.Descricao().toStdString()
                      << " (a próxima resposta preparada é para "
                      << NomeTipoDialogo(m_respostas.front().Tipo).toStdString() << ")";
    } else {
        // Copied before pop_front, which destroys the element that front refers to.
        TResposta r = m_respostas.front();
        m_respostas.pop_front();
        return r;
    }
    // The failure above does not interrupt the program under test, so it gets the same result as a
    // user cancel and can carry on.
    TResposta cancelada{dialogo.Tipo};
    cancelada.Confirmado = false;
    cancelada.Opcao = 2;
    return cancelada;
}

void TDialogosRoteirizados::Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo,
                                     const QString& texto)
{
    TDialogoRegistrado d;
    d.Tipo = tipo;
    d.Legenda = legenda;
    d.Titulo = titulo;
    d.Texto = texto;
    // Goes straight to the record, bypassing Atende, so a message between two questions does not
    // disturb the order of the answers.
    m_dialogos << d;
}

bool TDialogosRoteirizados::Confirma(const QString& legenda, const QString& titulo, const QString& texto)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::Confirma;
    d.Legenda = legenda;
    d.Titulo = titulo;
    d.Texto = texto;
    return Atende(d).Confirmado;
}

bool TDialogosRoteirizados::ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::Confirma;
    d.Legenda = legenda;
    d.Titulo = titulo;
    d.Texto = texto;
    d.Padrao = 6;
    return Atende(d).Confirmado;
}

int TDialogosRoteirizados::ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto,
                                          const QString& opcao1, const QString& opcao2, int padrao)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::ConfirmaOpcoes;
    d.Legenda = legenda;
    d.Titulo = titulo;
    d.Texto = texto;
    d.Opcoes = QStringList{opcao1, opcao2};
    d.Padrao = padrao;
    const TResposta r = Atende(d);
    // Any unconfirmed answer becomes 2, whatever Opcao holds.
    return r.Confirmado ? r.Opcao : 2;
}

bool TDialogosRoteirizados::InputData(const QString& titulo, QDate& data)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::InputData;
    d.Titulo = titulo;
    // An invalid date gives an empty text, which Descricao then leaves out; 5 March 2024 is
    // recorded as 05/03/2024.
    d.Inicial = data.toString(QStringLiteral("dd/MM/yyyy"));
    const TResposta r = Atende(d);
    // As in the other prompts, the caller's variable is written only after a confirmation, so a
    // cancel leaves its initial value in place.
    if (!r.Confirmado) return false;
    data = r.Data;
    return true;
}

bool TDialogosRoteirizados::InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo,
                                       bool senha)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::InputTexto;
    d.Titulo = titulo;
    d.Inicial = texto;
    // The flags are only recorded for the test to check. They are not applied to the answer: an
    // empty text is returned as confirmed even with obrigatorio set.
    d.Obrigatorio = obrigatorio;
    d.Minusculo = minusculo;
    d.Senha = senha;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    texto = r.Texto;
    return true;
}

bool TDialogosRoteirizados::InputMemo(const QString& titulo, QString& texto, int minimo, int maximo)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::InputMemo;
    d.Titulo = titulo;
    d.Inicial = texto;
    d.Minimo = minimo;
    d.Maximo = maximo;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    texto = r.Texto;
    return true;
}

bool TDialogosRoteirizados::InputValor(const QString& titulo, Currency& valor, int decimais)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::InputValor;
    d.Titulo = titulo;
    d.Inicial = valor.ParaTexto();
    d.Decimais = decimais;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    valor = r.Valor;
    return true;
}

bool TDialogosRoteirizados::InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::InputDoc;
    d.Titulo = titulo;
    d.Inicial = documento;
    d.Obrigatorio = obrigatorio;
    d.SomenteCPF = somenteCPF;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    documento = r.Texto;
    return true;
}

bool TDialogosRoteirizados::AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::AbreArquivo;
    d.Titulo = titulo;
    d.Filtro = filtro;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    arquivo = r.Texto;
    return true;
}

bool TDialogosRoteirizados::SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::SalvaArquivo;
    d.Titulo = titulo;
    d.Filtro = filtro;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    arquivo = r.Texto;
    return true;
}

bool TDialogosRoteirizados::SelecionaArquivos(const QString& titulo, const QString& filtro,
                                              const QString& pastaInicial, QStringList& arquivos)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::SelecionaArquivos;
    d.Titulo = titulo;
    d.Filtro = filtro;
    d.Inicial = pastaInicial;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    arquivos = r.Lista;
    // A confirmed but empty list counts as no selection, though the caller's list has already been
    // replaced by then.
    return !arquivos.isEmpty();
}

bool TDialogosRoteirizados::SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::SelecionaPasta;
    d.Titulo = titulo;
    d.Inicial = pastaInicial;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return false;
    pasta = r.Texto;
    return true;
}

void TDialogosRoteirizados::Calculadora(const QString& titulo, IEventosCalculadora& eventos)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::Calculadora;
    d.Titulo = titulo;
    const TResposta r = Atende(d);
    if (!r.Confirmado) return;
    // The prepared keys go through a TMotorCalculadora built on the caller's eventos, so the
    // caller is reached through that interface and not by a return value. A cancel sends no keys
    // at all.
    TMotorCalculadora motor(&eventos);
    motor.Teclas(r.Texto);
}

void TDialogosRoteirizados::AbreLink(const QString& endereco)
{
    TDialogoRegistrado d;
    d.Tipo = TTipoDialogo::AbreLink;
    d.Inicial = endereco;
    m_dialogos << d;
}

TApresentadorDeTeste::TApresentadorDeTeste()
    : m_roteiro(std::make_shared<TDialogosRoteirizados>())
{
    // The presenter returned here is what the destructor restores, so nested instances must end in
    // reverse order of creation.
    m_anterior = DefineApresentador(m_roteiro);
}

TApresentadorDeTeste::~TApresentadorDeTeste()
{
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which a destructor does
    // not allow and which would skip the restore below.
    EXPECT_EQ(m_roteiro->Pendentes(), 0) << "respostas preparadas que nenhum diálogo usou";
    DefineApresentador(m_anterior);
}

void TesteComDialogos::SetUp()
{
    TesteComPasta::SetUp();
    // Tools is emptied first so that IniciaQuor does not start with the object of an earlier test.
    Tools.reset();
    IniciaQuor();
    m_anterior = DefineApresentador(m_roteiro);
}

void TesteComDialogos::TearDown()
{
    // A non-fatal check, so the cleanup below runs even when answers are left over. Tools is
    // released before the base class tears down its folder.
    EXPECT_EQ(m_roteiro->Pendentes(), 0) << "respostas preparadas que nenhum diálogo usou";
    DefineApresentador(m_anterior);
    Tools.reset();
    TesteComPasta::TearDown();
}

// Returns at once; the work happens in timer ticks, which run inside the event loop of the exec()
// called afterwards. It first waits for a window to open, then for that window to close, and
// limiteMs applies to each wait separately.
void AoAbrirJanelaModal(std::function<void(QWidget*)> acao, int limiteMs)
{
    // Kept only for comparison, so a call made while a modal window is open waits for the next
    // one.
    QWidget* jaAberta = QApplication::activeModalWidget();
    // Filho da aplicação: um relógio que não chegou a se apagar (o teste acabou
    // antes do último tique) morre com ela, e não fica como vazamento.
    auto* relogio = new QTimer(qApp);
    auto tempo = std::make_shared<QElapsedTimer>();
    tempo->start();
    // The lambda captures by value, so state that changes between ticks lives behind shared
    // pointers. The QPointer turns null if the window is destroyed.
    auto atendida = std::make_shared<QPointer<QWidget>>();
    auto feito = std::make_shared<bool>(false);
    relogio->setInterval(5);
    QObject::connect(relogio, &QTimer::timeout, relogio, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!*feito) {
            // The flag is set before the action runs because the action may spin its own event
            // loop, and a tick there must not start it again.
            if (modal && modal != jaAberta && modal->isVisible()) {
                *feito = true;
                *atendida = modal;
                tempo->restart();
                acao(modal);
            } else if (tempo->elapsed() > limiteMs) {
                ADD_FAILURE() << "nenhuma janela modal abriu";
                relogio->deleteLater();
                relogio->stop();
            }
            return;
        }
        // The normal end: the window was destroyed or hidden. deleteLater is used because the
        // timer is still emitting its signal.
        if (!*atendida || !(*atendida)->isVisible()) {
            relogio->stop();
            relogio->deleteLater();
            return;
        }
        if (tempo->elapsed() > limiteMs) {
            ADD_FAILURE() << "a janela modal continuou aberta: " << (*atendida)->windowTitle().toStdString();
            (*atendida)->close();
            // close() may delete the window, hence the new null check, or be refused, in which
            // case hiding a QDialog still ends its exec(). The timer keeps running, and the next
            // tick finishes through the branch above.
            if (*atendida && (*atendida)->isVisible()) (*atendida)->hide();
        }
    });
    relogio->start();
}

void InstalaDialogosDeTestePadrao()
{
    // No answers are queued on this instance, so any question that reaches it fails in Atende. The
    // previous presenter is not kept.
    DefineApresentador(std::make_shared<TDialogosRoteirizados>());
}
