// Objeto de ferramentas: diálogos, perguntas, seletores de arquivo e pasta,
// calculadora e links. Tudo passa pelo apresentador atual (QuorApresentador.h).
#include "data/QuorApresentador.h"
#include "data/QuorCore.h"
#include "data/QuorEntradaComZero.h"
#include "data/QuorProgresso.h"
#include "data/QuorTools.h"
#include "data/QuorTypes.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString LegendaAviso = QStringLiteral("Aviso:");
const QString LegendaErro = QStringLiteral("Erro:");
const QString LegendaConfirmacao = QStringLiteral("Confirmação:");
const QString LegendaInformativo = QStringLiteral("Informativo:");
// Relative path: Calculadora passes it through CaminhoPrograma before opening or saving the tape.
const QString ArquivoFita = QStringLiteral(".\\MemCalc.txt");

// Pastas lembradas pelos seletores: as configurações "Ultima Pasta" e
// "Ultima Pasta Exportacao" desta máquina (sem o objeto de configuração,
// nada é lembrado).
QString UltimaPasta()
{
    // Configurações que a função lê (preferências); encobre o Config global.
    const TConfigPapeis<IConfigPreferencias> Config;
    // An empty result stands for "no remembered folder"; SelecionaArquivos then opens the dialog
    // without a starting folder.
    return Config ? Config->GetUltimaPasta() : QString();
}

void GuardaUltimaPasta(const QString& pasta)
{
    // Configurações que a função lê (preferências); encobre o Config global.
    const TConfigPapeis<IConfigPreferencias> Config;
    if (Config) Config->SetUltimaPasta(pasta);
}

// Kept apart from UltimaPasta: this one serves SelecionaPasta, so choosing an export folder does
// not move the starting point of SelecionaArquivos.
QString UltimaPastaExportacao()
{
    // Configurações que a função lê (preferências); encobre o Config global.
    const TConfigPapeis<IConfigPreferencias> Config;
    return Config ? Config->GetUltimaPastaExportacao() : QString();
}

void GuardaUltimaPastaExportacao(const QString& pasta)
{
    // Configurações que a função lê (preferências); encobre o Config global.
    const TConfigPapeis<IConfigPreferencias> Config;
    if (Config) Config->SetUltimaPastaExportacao(pasta);
}

// False for an empty setting, for a folder that is gone and for a path that names a file. The
// selectors use it to drop a stale starting folder before the dialog opens.
bool pastaExiste(const QString& pasta)
{
    return !pasta.isEmpty() && QFileInfo(CaminhoPrograma(pasta)).isDir();
}

// Fita da calculadora enquanto ela está aberta.
class TFitaCalculadora final : public IEventosCalculadora {
public:
    // Keeps only a reference to the tools object, used for number formatting, so that object must
    // outlive the tape.
    explicit TFitaCalculadora(IQuor& tools) : m_tools(tools) {}

    QStringList Fita;
    // Digits and commas typed since the last other key; it becomes the operand printed before "=".
    QString Buffer;
    double Visor = 0;

    // The tape does no arithmetic: results and operands before an operator are copied from the
    // last value reported here, so the display must be reported before the key that prints it.
    void VisorAlterado(double valor) override { Visor = valor; }

    // Turns keys into tape lines. With 1 2 + 5 =, and the display at 12 on "+" and 17 on "=", the
    // tape receives 12 followed by "+", then 5 followed by "=", then 17 and the dashed separator.
    void TeclaPressionada(QChar k) override
    {
        const char16_t c = k.unicode();
        if ((c >= '0' && c <= '9') || c == ',') {
            // Repeated commas collapse into one, so "1,,5" is held as "1,5".
            Buffer += k;
            while (Buffer.contains(QStringLiteral(",,"))) Buffer.replace(QStringLiteral(",,"), QStringLiteral(","));
            return;
        }
        if (c == '=') {
            // The operand comes from Buffer because on "=" Visor supplies the result, printed on
            // the next line.
            Fita << m_tools.FormataValorTexto(Buffer, 4, false) + QStringLiteral(" =");
            Fita << m_tools.FormataValor(Visor, 4, false);
            Fita << QStringLiteral("-------------------");
        } else if (c == '+' || c == '-' || c == 'x' || c == '/' || c == '%') {
            Fita << m_tools.FormataValor(Visor, 4, false) + QLatin1Char(' ') + k;
        }
        // Reached by every key that is not a digit or comma, even one that prints nothing, so the
        // next number starts from an empty text.
        Buffer.clear();
    }

private:
    IQuor& m_tools;
};

} // namespace

void TQuor::Aviso(const QString& titulo, const QString& mensagem)
{
    Apresentador()->Mensagem(TTipoDialogo::Aviso, LegendaAviso, titulo, mensagem);
}

void TQuor::Erro(const QString& titulo, const QString& mensagem)
{
    Apresentador()->Mensagem(TTipoDialogo::Erro, LegendaErro, titulo, mensagem);
}

bool TQuor::Confirma(const QString& titulo, const QString& mensagem)
{
    return Apresentador()->Confirma(LegendaConfirmacao, titulo, mensagem);
}

bool TQuor::ConfirmaSim(const QString& titulo, const QString& mensagem)
{
    return Apresentador()->ConfirmaSim(LegendaConfirmacao, titulo, mensagem);
}

int TQuor::ConfirmaOpcoes(const QString& titulo, const QString& mensagem,
                       const QString& opcao1, const QString& opcao2, int padrao)
{
    const int r = Apresentador()->ConfirmaOpcoes(LegendaConfirmacao, titulo, mensagem, opcao1, opcao2, padrao);
    // Callers can rely on three answers only: 6 and 7 pass through, and anything else, such as 0,
    // becomes 2.
    return (r == 6 || r == 7) ? r : 2;
}

// The dialog edits a copy, so the caller's date changes only when the answer is confirmed and
// valid.
bool TQuor::InputData(const QString& titulo, QDate& data)
{
    // Data "zero" (30/12/1899) ou anterior: começa em hoje.
    QDate inicio = data;
    // The limit is inclusive: 30/12/1899 opens on today, while 31/12/1899 is kept as the starting
    // date.
    if (!inicio.isValid() || inicio <= QDate(1899, 12, 30)) inicio = QDate::currentDate();
    if (!Apresentador()->InputData(titulo, inicio) || !inicio.isValid()) return false;
    data = inicio;
    return true;
}

// On cancel the caller's text stays as it was; on confirmation it is stored without spaces at
// either end.
bool TQuor::InputTexto(const QString& titulo, QString& texto, bool obrigatorio,
                    bool minusculo, bool senha)
{
    QString resposta = texto;
    if (!Apresentador()->InputTexto(titulo, resposta, obrigatorio, minusculo, senha)) return false;
    texto = resposta.trimmed();
    return true;
}

bool TQuor::InputMemo(const QString& titulo, QString& texto, int minimo, int maximo)
{
    QString resposta = texto;
    if (!Apresentador()->InputMemo(titulo, resposta, minimo, maximo)) return false;
    texto = resposta.trimmed();
    return true;
}

bool TQuor::InputValor(const QString& titulo, Currency& valor, int decimais)
{
    Currency resposta = valor;
    if (!Apresentador()->InputValor(titulo, resposta, decimais)) return false;
    valor = resposta;
    return true;
}

// Reuses the value dialog with zero decimals, going through Currency and back to int; a cancel
// leaves the caller's number untouched.
bool TQuor::InputInteiro(const QString& titulo, int& valor)
{
    Currency resposta(valor);
    if (!Apresentador()->InputValor(titulo, resposta, 0)) return false;
    valor = InteiroMaisProximo(resposta);
    return true;
}

bool TQuor::InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF)
{
    QString resposta = documento;
    if (!Apresentador()->InputDoc(titulo, resposta, obrigatorio, somenteCPF)) return false;
    // The caller receives the text as LimpaDoc returns it, which may differ from what was typed.
    documento = LimpaDoc(resposta);
    return true;
}

void TQuor::Sucesso(const QString& mensagem)
{
    Apresentador()->Mensagem(TTipoDialogo::Sucesso, LegendaInformativo, QStringLiteral("Sucesso!"), mensagem);
}

bool TQuor::AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    // Cleared before the dialog, unlike the Input methods: after a cancel the caller holds an
    // empty path, not the earlier one.
    arquivo.clear();
    QString escolhido;
    if (!Apresentador()->AbreArquivo(titulo, filtro, escolhido) || escolhido.isEmpty()) return false;
    arquivo = escolhido;
    return true;
}

bool TQuor::SelecionaArquivos(const QString& titulo, const QString& filtro, QStringList& arquivos)
{
    arquivos.clear();
    QString inicio = UltimaPasta();
    if (!pastaExiste(inicio)) inicio.clear();
    QStringList escolhidos;
    if (!Apresentador()->SelecionaArquivos(titulo, filtro, inicio.isEmpty() ? QString() : CaminhoPrograma(inicio),
                                           escolhidos)) {
        return false;
    }
    arquivos = escolhidos;
    // A confirmed but empty list counts as a cancel, and leaving here also protects constFirst
    // below.
    if (arquivos.isEmpty()) return false;
    QString pasta = QFileInfo(arquivos.constFirst()).absolutePath();
    // The first file alone decides the folder: "C:/Notas/a.xml" stores "C:/Notas/". The test
    // avoids a doubled slash at a drive root, where absolutePath already ends in one.
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    GuardaUltimaPasta(pasta);
    return true;
}

// With lembrar false the remembered export folder is neither read nor changed. With it true, only
// a confirmed, non-empty choice is stored.
bool TQuor::SelecionaPasta(const QString& titulo, QString& pasta, bool lembrar)
{
    pasta.clear();
    QString inicio;
    if (lembrar) {
        inicio = UltimaPastaExportacao();
        if (!pastaExiste(inicio)) inicio.clear();
    }
    QString escolhida;
    if (!Apresentador()->SelecionaPasta(titulo, inicio.isEmpty() ? QString() : CaminhoPrograma(inicio), escolhida)
        || escolhida.isEmpty()) {
        return false;
    }
    pasta = escolhida;
    if (lembrar) GuardaUltimaPastaExportacao(pasta);
    return true;
}

// Loads the saved tape, adds a dated header, lets the calculator append to it and rewrites the
// whole file. The tape is a local object, so the presenter must not use it after its call returns.
void TQuor::Calculadora()
{
    TFitaCalculadora fita(*this);
    const QString caminho = CaminhoPrograma(ArquivoFita);
    QFile antigo(caminho);
    if (antigo.exists() && antigo.open(QIODevice::ReadOnly)) {
        QString conteudo = QString::fromUtf8(antigo.readAll());
        antigo.close();
        // Pairs go first; replacing a lone "\r" before them would turn each "\r\n" into two line
        // breaks.
        conteudo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        conteudo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Each saved line ends in a break, so "a\r\nb\r\n" would split into three entries, the
        // last one empty. Removing one break gives back "a" and "b".
        if (conteudo.endsWith(QLatin1Char('\n'))) conteudo.chop(1);
        if (!conteudo.isEmpty()) fita.Fita = conteudo.split(QLatin1Char('\n'));
    }
    fita.Fita << QStringLiteral("*******************")
              << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
              << QStringLiteral("*******************");
    fita.Buffer.clear();
    fita.Visor = 0;

    Apresentador()->Calculadora(QStringLiteral("Calculadora"), fita);

    // QSaveFile replaces the target only on commit, so a failed write keeps the previous tape on
    // disk; the failure reaches the caller as EQuor.
    QSaveFile arquivo(caminho);
    QByteArray dados;
    for (const QString& linha : std::as_const(fita.Fita)) dados += linha.toUtf8() + "\r\n";
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() || !arquivo.commit()) {
        throw EQuor(QStringLiteral("Erro ao gravar o arquivo \"") + caminho + QStringLiteral("\": ")
                    + arquivo.errorString());
    }
}

void TQuor::AbreLink(const QString& endereco)
{
    Apresentador()->AbreLink(endereco);
}

// Only picks the destination path; writing the file is left to the caller. Cancel or an empty
// choice returns false with arquivo empty.
bool TQuor::SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    arquivo.clear();
    QString escolhido;
    if (!Apresentador()->SalvaArquivo(titulo, filtro, escolhido) || escolhido.isEmpty()) return false;
    arquivo = escolhido;
    return true;
}
