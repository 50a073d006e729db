/*
 * Chooses who handles a dialog for the calling thread, and runs the calculator's arithmetic.
 * Apresentador() tests thread-local state in a fixed order: a message-storing scope first, then
 * the no-dialog counter, then the hand-over to the window thread, and last the process-wide
 * presenter, created on first use. The scope classes set that state on construction and undo it on
 * destruction, so each must end on the thread where it began. Calculator keys change the engine's
 * state one at a time, and its events fire after the change. The file filter conversion depends on
 * neither.
 */
#include "data/QuorApresentador.h"
#include "data/QuorSemDialogos.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

// --- apresentador atual -------------------------------------------------------

namespace {

// Null until the first Apresentador() call that gets past the thread-local cases, or until
// DefineApresentador sets one.
std::shared_ptr<IApresentadorDialogos> g_apresentador;
TFabricaApresentador g_fabricaPadrao = nullptr;

// Sem a biblioteca das telas não há janela para mostrar: as mensagens vão
// para a saída de erro e toda pergunta ou prompt fica sem resposta
// (cancelado), nunca com um "sim" que ninguém deu.
class TApresentadorSemTela final : public TApresentadorSemResposta {
public:
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        std::fprintf(stderr, "%s: %s %s\n", qUtf8Printable(NomeTipoDialogo(tipo) + QStringLiteral(" ") + legenda),
                     qUtf8Printable(titulo), qUtf8Printable(texto));
    }
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        // The question is written out before it is refused, so the error output shows what was
        // asked.
        Mensagem(TTipoDialogo::Confirma, legenda, titulo, texto);
        return false;
    }
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString&,
                       const QString&, int) override
    {
        Mensagem(TTipoDialogo::ConfirmaOpcoes, legenda, titulo, texto);
        // 2 is the Cancel answer of ConfirmaOpcoes, the same value as closing the window.
        return 2;
    }
};

} // namespace

QString NomeTipoDialogo(TTipoDialogo tipo)
{
    // There is no default case, so a compiler can warn when a new enum value lacks a name; a value
    // outside the enum falls through to "?".
    switch (tipo) {
    case TTipoDialogo::Aviso: return QStringLiteral("Aviso");
    case TTipoDialogo::Erro: return QStringLiteral("Erro");
    case TTipoDialogo::Confirma: return QStringLiteral("Confirma");
    case TTipoDialogo::ConfirmaOpcoes: return QStringLiteral("ConfirmaOpcoes");
    case TTipoDialogo::Sucesso: return QStringLiteral("Sucesso");
    case TTipoDialogo::InputData: return QStringLiteral("InputData");
    case TTipoDialogo::InputTexto: return QStringLiteral("InputTexto");
    case TTipoDialogo::InputMemo: return QStringLiteral("InputMemo");
    case TTipoDialogo::InputValor: return QStringLiteral("InputValor");
    case TTipoDialogo::InputDoc: return QStringLiteral("InputDoc");
    case TTipoDialogo::AbreArquivo: return QStringLiteral("AbreArquivo");
    case TTipoDialogo::SalvaArquivo: return QStringLiteral("SalvaArquivo");
    case TTipoDialogo::SelecionaArquivos: return QStringLiteral("SelecionaArquivos");
    case TTipoDialogo::SelecionaPasta: return QStringLiteral("SelecionaPasta");
    case TTipoDialogo::Calculadora: return QStringLiteral("Calculadora");
    case TTipoDialogo::AbreLink: return QStringLiteral("AbreLink");
    }
    return QStringLiteral("?");
}

namespace {
// Diálogos desta thread sem janela (TSemDialogosNestaThread).
thread_local int t_semDialogos = 0;
// Mensagens desta thread guardadas para depois (TMensagensGuardadas).
thread_local TMensagensGuardadas* t_guardadas = nullptr;
// Diálogos desta thread levados à thread da janela (TDialogosNaThreadDaJanela).
thread_local int t_naJanela = 0;

// Roda f na thread da janela e espera; a exceção de lá sobe aqui.
template <class F>
auto NaThreadDaJanela(F f) -> decltype(f())
{
    using R = decltype(f());
    // Carries an exception across threads: it must not escape into the Qt event loop of the window
    // thread, so the lambda stores it and the waiting thread throws it again.
    std::exception_ptr erro;
    if constexpr (std::is_void_v<R>) {
        // The blocking connection holds this thread until the lambda ends, which is why capturing
        // locals by reference works. It needs a running event loop on the window thread, and would
        // deadlock if called from that thread itself; LevaParaAJanela rules that case out.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    f();
                } catch (...) {
                    erro = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (erro) std::rethrow_exception(erro);
    } else {
        // Needs a result type that can be default-constructed, since the value is assigned later
        // from inside the lambda.
        R resposta{};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    resposta = f();
                } catch (...) {
                    erro = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (erro) std::rethrow_exception(erro);
        return resposta;
    }
}

// Leva cada diálogo ao apresentador atual da thread da janela; as respostas
// (e os argumentos de saída) voltam para a thread de trabalho.
class TApresentadorNaJanela final : public IApresentadorDialogos {
public:
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        // Apresentador() is called inside the lambda, so it is resolved with the window thread's
        // own state. There LevaParaAJanela is false, so the call cannot come back to this class
        // and loop.
        NaThreadDaJanela([&] { Apresentador()->Mensagem(tipo, legenda, titulo, texto); });
    }
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->Confirma(legenda, titulo, texto); });
    }
    // Forwarded on its own because the inherited version would call Confirma, and the window would
    // then open with No as the default button.
    bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->ConfirmaSim(legenda, titulo, texto); });
    }
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString& opcao1,
                       const QString& opcao2, int padrao) override
    {
        return NaThreadDaJanela(
            [&] { return Apresentador()->ConfirmaOpcoes(legenda, titulo, texto, opcao1, opcao2, padrao); });
    }
    bool InputData(const QString& titulo, QDate& data) override
    {
        // The window thread writes the answer straight into the caller's variable; the caller is
        // blocked meanwhile, so the two do not touch it at the same time. The other prompts and
        // selectors return their answers the same way.
        return NaThreadDaJanela([&] { return Apresentador()->InputData(titulo, data); });
    }
    bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo, bool senha) override
    {
        return NaThreadDaJanela(
            [&] { return Apresentador()->InputTexto(titulo, texto, obrigatorio, minusculo, senha); });
    }
    bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->InputMemo(titulo, texto, minimo, maximo); });
    }
    bool InputValor(const QString& titulo, Currency& valor, int decimais) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->InputValor(titulo, valor, decimais); });
    }
    bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) override
    {
        return NaThreadDaJanela(
            [&] { return Apresentador()->InputDoc(titulo, documento, obrigatorio, somenteCPF); });
    }
    bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->AbreArquivo(titulo, filtro, arquivo); });
    }
    bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->SalvaArquivo(titulo, filtro, arquivo); });
    }
    bool SelecionaArquivos(const QString& titulo, const QString& filtro, const QString& pastaInicial,
                           QStringList& arquivos) override
    {
        return NaThreadDaJanela(
            [&] { return Apresentador()->SelecionaArquivos(titulo, filtro, pastaInicial, arquivos); });
    }
    bool SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta) override
    {
        return NaThreadDaJanela([&] { return Apresentador()->SelecionaPasta(titulo, pastaInicial, pasta); });
    }
    void Calculadora(const QString& titulo, IEventosCalculadora& eventos) override
    {
        // The calculator's events run on the window thread while the worker waits here, so an
        // eventos object must not count on being called from the thread that opened the
        // calculator.
        NaThreadDaJanela([&] { Apresentador()->Calculadora(titulo, eventos); });
    }
    void AbreLink(const QString& endereco) override
    {
        NaThreadDaJanela([&] { Apresentador()->AbreLink(endereco); });
    }
};

// Esta thread leva os diálogos à da janela: pediu (TDialogosNaThreadDaJanela),
// não é a da janela e há uma janela para atender.
bool LevaParaAJanela()
{
    if (t_naJanela <= 0) return false;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to hand over to, and on the application's
    // own thread a blocking call would wait for itself; in both cases Apresentador() goes on to
    // the process-wide presenter.
    return app && QThread::currentThread() != app->thread();
}
} // namespace

// Guarda as mensagens no escopo TMensagensGuardadas mais interno da thread.
class TApresentadorGuardando final : public IApresentadorDialogos {
public:
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        // The test covers a caller that kept the shared_ptr after the scope ended: the message is
        // then dropped instead of going through a null pointer.
        if (t_guardadas) t_guardadas->m_mensagens.push_back({tipo, legenda, titulo, texto});
    }
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        // Stored as a warning, not as a question: by the time it is shown the answer has already
        // been given as No, and Mensagem has only an OK button.
        Mensagem(TTipoDialogo::Aviso, legenda, titulo, texto);
        return false;
    }
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString&,
                       const QString&, int) override
    {
        Mensagem(TTipoDialogo::Aviso, legenda, titulo, texto);
        return 2;
    }
    bool InputData(const QString&, QDate&) override { return false; }
    bool InputTexto(const QString&, QString&, bool, bool, bool) override { return false; }
    bool InputMemo(const QString&, QString&, int, int) override { return false; }
    bool InputValor(const QString&, Currency&, int) override { return false; }
    bool InputDoc(const QString&, QString&, bool, bool) override { return false; }
    bool AbreArquivo(const QString&, const QString&, QString&) override { return false; }
    bool SalvaArquivo(const QString&, const QString&, QString&) override { return false; }
    bool SelecionaArquivos(const QString&, const QString&, const QString&, QStringList&) override { return false; }
    bool SelecionaPasta(const QString&, const QString&, QString&) override { return false; }
    void Calculadora(const QString&, IEventosCalculadora&) override {}
    void AbreLink(const QString&) override {}
};

// Remembers the enclosing scope of this thread, so nested scopes form a chain and must be
// destroyed in reverse order of creation.
TMensagensGuardadas::TMensagensGuardadas() : m_anterior(t_guardadas)
{
    t_guardadas = this;
}

TMensagensGuardadas::~TMensagensGuardadas()
{
    // Um escopo de dentro devolve ao de fora o que não foi solto. No de
    // fora, quem o criou já soltou o que importa; o resto (a saída por uma
    // exceção) vai para a saída de erro: abrir janela aqui seria abri-la com
    // a transação ainda aberta.
    t_guardadas = m_anterior;
    if (m_anterior) {
        // Appended at the end, so the outer scope keeps the order in which the messages were
        // requested.
        m_anterior->m_mensagens.insert(m_anterior->m_mensagens.end(), m_mensagens.begin(), m_mensagens.end());
        return;
    }
    for (const TMensagemGuardada& m : m_mensagens)
        std::fprintf(stderr, "%s: %s %s\n", qUtf8Printable(NomeTipoDialogo(m.Tipo) + QStringLiteral(" ") + m.Legenda),
                     qUtf8Printable(m.Titulo), qUtf8Printable(m.Texto));
}

std::vector<TMensagemGuardada> TMensagensGuardadas::Solta()
{
    // The exchange leaves the list empty, so the destructor neither hands on nor prints again what
    // the caller has already taken.
    return std::exchange(m_mensagens, {});
}

void MostraMensagensGuardadas(const std::vector<TMensagemGuardada>& mensagens)
{
    // Call it after the storing scope has ended: while one is active on this thread,
    // Apresentador() returns the storing presenter and the messages would just be stored again.
    for (const TMensagemGuardada& m : mensagens) Apresentador()->Mensagem(m.Tipo, m.Legenda, m.Titulo, m.Texto);
}

TDialogosNaThreadDaJanela::TDialogosNaThreadDaJanela()
{
    // A counter, not a flag, so that the end of an inner scope does not switch off the outer one.
    ++t_naJanela;
}

TDialogosNaThreadDaJanela::~TDialogosNaThreadDaJanela()
{
    --t_naJanela;
}

bool DialogosRetidosNestaThread()
{
    // Dialogs sent to the window thread do not count as held back, since they still reach the
    // user.
    return t_guardadas != nullptr || t_semDialogos > 0;
}

TSemDialogosNestaThread::TSemDialogosNestaThread()
{
    ++t_semDialogos;
}

TSemDialogosNestaThread::~TSemDialogosNestaThread()
{
    --t_semDialogos;
}

std::shared_ptr<IApresentadorDialogos> Apresentador()
{
    // Storing comes before the other two states: inside such a scope even a thread marked as
    // having no dialogs keeps its messages for later instead of printing them.
    if (t_guardadas) {
        thread_local const auto guardando = std::make_shared<TApresentadorGuardando>();
        return guardando;
    }
    if (t_semDialogos > 0) {
        // Uma por thread: nada dela é dividido com a janela.
        thread_local const auto semTela = std::make_shared<TApresentadorSemTela>();
        return semTela;
    }
    if (LevaParaAJanela()) {
        thread_local const auto naJanela = std::make_shared<TApresentadorNaJanela>();
        return naJanela;
    }
    // What is created here stays until DefineApresentador replaces it. Passing nullptr there
    // empties the pointer, and the next call builds the default again.
    if (!g_apresentador)
        g_apresentador = g_fabricaPadrao ? g_fabricaPadrao() : std::make_shared<TApresentadorSemTela>();
    return g_apresentador;
}

std::shared_ptr<IApresentadorDialogos> DefineApresentador(std::shared_ptr<IApresentadorDialogos> novo)
{
    auto anterior = std::move(g_apresentador);
    g_apresentador = std::move(novo);
    return anterior;
}

void DefineApresentadorPadrao(TFabricaApresentador fabrica)
{
    // Takes effect only when Apresentador() next finds no current presenter; one already created
    // is not replaced.
    g_fabricaPadrao = fabrica;
}

QString ConverteFiltroArquivos(const QString& filtro)
{
    if (filtro.trimmed().isEmpty()) return {};
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList saida;
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        const QString descricao = partes.at(i).trimmed();
        const QString padroes = i + 1 < partes.size() ? partes.at(i + 1) : descricao;
        QStringList lista;
        for (QString p : padroes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // As a plain wildcard "*.*" would demand a dot in the name; "*" also shows files
            // without an extension.
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            if (!p.isEmpty()) lista << p;
        }
        if (lista.isEmpty()) lista << QStringLiteral("*");
        saida << (descricao.isEmpty() ? lista.join(QLatin1Char(' '))
                                      : descricao + QStringLiteral(" (") + lista.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return saida.join(QStringLiteral(";;"));
}

// --- motor da calculadora -------------------------------------------------------

namespace {

double leNumero(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // A number still being typed may end in the separator: "12," turns into "12." and is read as
    // 12. Empty or unreadable text gives 0.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

QString TMotorCalculadora::TextoVisor() const
{
    // While a number is being typed its own text is shown, so "1," and "1,50" stay as entered
    // instead of being reformatted from the value.
    if (!m_novoNumero && !m_digitando.isEmpty()) return m_digitando;
    if (!std::isfinite(m_visor)) return QStringLiteral("Erro");
    // Ten fixed decimals, then the trailing zeros are cut: 1.5 goes from "1.5000000000" to "1.5"
    // and is shown as "1,5".
    QString t = QString::number(m_visor, 'f', 10);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative value rounds to "-0.0000000000" and is trimmed to "-0", which must not show
    // a sign.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

void TMotorCalculadora::MudaVisor(double valor)
{
    m_visor = valor;
}

void TMotorCalculadora::Calcula()
{
    const double a = m_acumulado;
    const double b = m_visor;
    double r = b;
    switch (m_operacao.unicode()) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case 'x': r = a * b; break;
    // Division by zero gives NaN, the engine's error mark: TextoVisor shows "Erro" for it and the
    // next key clears it.
    case '/': r = b == 0 ? std::nan("") : a / b; break;
    default: break;
    }
    MudaVisor(r);
}

void TMotorCalculadora::Tecla(QChar tecla)
{
    const char16_t k = tecla.unicode();
    if (!std::isfinite(m_visor) && k != 'C') {
        // Depois de um erro só o "C" ou um número novo recomeçam.
        m_visor = 0;
        m_acumulado = 0;
        m_operacao = QChar();
    }
    if (k >= '0' && k <= '9') {
        if (m_novoNumero) {
            m_digitando.clear();
            m_novoNumero = false;
        }
        // Drops a lone leading zero, so "0" then "5" reads "5", while "0,5" keeps its zero.
        if (m_digitando == QLatin1String("0")) m_digitando.clear();
        m_digitando += tecla;
        m_temOperando = true;
        MudaVisor(leNumero(m_digitando));
    } else if (k == ',') {
        if (m_novoNumero) {
            m_digitando = QStringLiteral("0");
            m_novoNumero = false;
        }
        if (m_digitando.isEmpty()) m_digitando = QStringLiteral("0");
        // A second comma in the same number is ignored.
        if (!m_digitando.contains(QLatin1Char(','))) m_digitando += QLatin1Char(',');
        m_temOperando = true;
        MudaVisor(leNumero(m_digitando));
    } else if (k == '+' || k == '-' || k == 'x' || k == '/') {
        // Operations run from left to right, without precedence: 2+3x4= computes 5 at the "x" and
        // ends at 20. With no operand since the last operator, as in 5+-3, the new operator just
        // replaces the old one and the result is 2.
        if (!m_operacao.isNull() && m_temOperando) Calcula();
        m_acumulado = m_visor;
        m_operacao = tecla;
        m_novoNumero = true;
        m_temOperando = false;
    } else if (k == '=') {
        // Unlike the operators, this does not ask for a new operand: 5+= uses the 5 still on the
        // display and gives 10.
        if (!m_operacao.isNull()) Calcula();
        m_acumulado = m_visor;
        m_operacao = QChar();
        m_novoNumero = true;
        m_temOperando = false;
    } else if (k == '%') {
        // With an operation pending, the percentage is taken of the accumulated value: 200+10%
        // shows 20, and "=" then gives 220. With none, 50% gives 0.5.
        MudaVisor(m_operacao.isNull() ? m_visor / 100 : m_acumulado * m_visor / 100);
        m_novoNumero = true;
        // The percentage counts as an operand, so an operator typed next completes the pending
        // calculation.
        m_temOperando = true;
    } else if (k == 'C') {
        m_visor = 0;
        m_acumulado = 0;
        m_operacao = QChar();
        m_digitando.clear();
        m_novoNumero = true;
        m_temOperando = false;
    } else if (k == 8) {
        // Erases only digits being typed, never a result. Removing the last digit leaves empty
        // text, which reads as 0.
        if (!m_novoNumero && !m_digitando.isEmpty()) {
            m_digitando.chop(1);
            MudaVisor(leNumero(m_digitando));
        }
    } else {
        // An unknown key fires no event, though the error reset above may already have run.
        return;
    }
    if (m_eventos) {
        // Listeners get 0 in place of an error, so they never receive NaN or infinity. Both events
        // come after the state is updated, so a listener that reads the engine sees the new value.
        m_eventos->VisorAlterado(std::isfinite(m_visor) ? m_visor : 0);
        m_eventos->TeclaPressionada(tecla);
    }
}

void TMotorCalculadora::Teclas(const QString& teclas)
{
    for (QChar c : teclas) {
        // Spaces are skipped, so a sequence can be written as "2 + 3 =".
        if (c != QLatin1Char(' ')) Tecla(c);
    }
}
