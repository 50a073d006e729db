/*
 * Defines TQuor's helpers for fields, combos, dates, numbers, text and the clipboard with results
 * that do not depend on the program's state. The tests and selections answer false, the numeric
 * ones 0, and those returning text, dates or Currency a default-constructed value. The key filters
 * are the exception, as they hand back their argument.
 */
#include "app/QuorTools.h"
#include "app/QuorProgresso.h"

// Provisório: implementação a completar.

void TQuor::FocaFim(QLineEdit* edit)
{
    
}

// The control is not read, so a null pointer is accepted and also gives false.
bool TQuor::CampoVazio(QWidget* controle)
{
    return false;
}

bool TQuor::TextoVazio(const QString& texto)
{
    return false;
}

// A default QDate is null: isValid() is false, whatever date was passed in.
QDate TQuor::PrimeiroDiaMes(const QDate& data)
{
    return {};
}

QDateTime TQuor::UltimoDiaMes(const QDate& data)
{
    return {};
}

bool TQuor::SelecionaComboInicio(QComboBox* combo, const QString& texto)
{
    return false;
}

bool TQuor::LocalizaCombo(QComboBox* combo, const QString& texto)
{
    return false;
}

bool TQuor::SelecionaComboID(QComboBox* combo, int id)
{
    return false;
}

// The answer is 0 whatever the combo has selected, and the combo is not touched.
int TQuor::ComboID(QComboBox* combo)
{
    return 0;
}

QString TQuor::VersaoSistema()
{
    return {};
}

int TQuor::SoNumerosInt(const QString& texto)
{
    return 0;
}

QString TQuor::BoolParaTexto(bool valor)
{
    return {};
}

bool TQuor::TextoParaBool(const QString& texto)
{
    return false;
}

Currency TQuor::SomaCampo(QAbstractItemModel* dados, const QString& campo)
{
    return {};
}

double TQuor::Arredonda(double valor, int decimais)
{
    return 0;
}

Currency TQuor::Multiplica(Currency a, Currency b)
{
    return {};
}

// The result is a null QString, for which isEmpty() is true, with either value of vazioSemZero.
QString TQuor::SoNumeros(const QString& texto, bool vazioSemZero)
{
    return {};
}

QString TQuor::LimpaTexto(const QString& texto, bool maiusculo, int tamanhoMaximo)
{
    return {};
}

QString TQuor::QuebrasParaBarras(const QString& texto)
{
    return {};
}

QString TQuor::BarrasParaQuebras(const QString& texto)
{
    return {};
}

QString TQuor::RemoveAcentos(const QString& texto)
{
    return {};
}

QString TQuor::FormataCEP(int cep)
{
    return {};
}

QString TQuor::FormataCNPJCPF(const QString& texto)
{
    return {};
}

QString TQuor::LimpaDoc(const QString& texto)
{
    return {};
}

QString TQuor::LimpaPlaca(const QString& texto)
{
    return {};
}

QString TQuor::FormataFone(const QString& texto)
{
    return {};
}

QString TQuor::FormataValor(double valor, int decimais, bool milhar)
{
    return {};
}

QString TQuor::FormataValorTexto(const QString& texto, int decimais, bool milhar)
{
    return {};
}

QString TQuor::FormataInteiro(int valor)
{
    return {};
}

QString TQuor::FormataInteiroTexto(const QString& texto)
{
    return {};
}

void TQuor::AplicaEstilo(QWidget* tela)
{
    
}

QDate TQuor::TextoParaData(const QString& texto)
{
    return {};
}

QTime TQuor::TextoParaHora(const QString& texto)
{
    return {};
}

QDateTime TQuor::TextoParaDataHora(const QString& texto)
{
    return {};
}

Currency TQuor::TextoParaValor(const QString& texto)
{
    return {};
}

// The key comes back unchanged, so no typed character is dropped or replaced; the two filters
// below do the same.
QChar TQuor::FiltraTeclaNumero(QChar tecla)
{
    return tecla;
}

QChar TQuor::FiltraTeclaAlfanumerico(QChar tecla)
{
    return tecla;
}

QChar TQuor::FiltraTeclaValor(QChar tecla)
{
    return tecla;
}

// The system clipboard is not consulted; the caller gets an empty text.
QString TQuor::GetClipBoard()
{
    return {};
}

void TQuor::SetClipBoard(const QString& texto)
{
    
}
