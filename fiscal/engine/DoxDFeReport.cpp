/*
 * Turns configuration text and numbers into what a printout needs: a PDF folder with a name inside
 * it, and quantities, unit prices and rates as Brazilian text. SetPathPDF and SetNomeDocumento
 * accept either a folder, a name or both together, and each hands the other its part, so the two
 * stored values stay split. The Formatar methods choose a mask from m_CasasDecimais, either given
 * or built from a number of places, and FormatarComMascara does the actual conversion.
 */
#include "fiscal/engine/DoxDFeReport.h"

#include "platform/PastaPrograma.h"

#include <cmath>

namespace {

// Tira os caracteres de controle e brancos das duas pontas.
QString Aparar(const QString& s)
{
    // Bounded by f, so a text made up of blanks ends with i equal to f and gives an empty string.
    int i = 0, f = int(s.size());
    while (i < f && s.at(i).unicode() < 33) ++i;
    while (f > i && s.at(f - 1).unicode() < 33) --f;
    return s.mid(i, f - i);
}

bool EhSeparador(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString ComSeparadorFinal(const QString& pasta)
{
    // An empty folder stays empty: adding the separator would turn "no folder" into the root "/".
    if (pasta.isEmpty() || EhSeparador(pasta.back())) return pasta;
    return pasta + QLatin1Char('/');
}

// Posição do último separador de pasta (ou do ":" de unidade); -1 sem pasta.
qsizetype UltimoSeparador(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (EhSeparador(s.at(i)) || s.at(i) == QLatin1Char(':')) return i;
    return -1;
}

// A dot counts only after the last separator: "a.b/nota" has its dot at 1 and the separator at 3,
// so it has no extension.
bool TemExtensao(const QString& s)
{
    const qsizetype ponto = s.lastIndexOf(QLatin1Char('.'));
    return ponto >= 0 && ponto > UltimoSeparador(s);
}

int Limitar(int v, int minimo, int maximo)
{
    return v < minimo ? minimo : v > maximo ? maximo : v;
}

} // namespace

// Out-of-range values are pulled to the nearest limit, not refused: SetqCom(7) stores 4.
void TCasasDecimais::SetqCom(int v) { m_qCom = Limitar(v, 0, 4); }
void TCasasDecimais::SetvUnCom(int v) { m_vUnCom = Limitar(v, 0, 10); }
void TCasasDecimais::SetAliquota(int v) { m_Aliquota = Limitar(v, 0, 4); }

QString MascaraCasasDecimais(int casas)
{
    // This mask has no comma, so whole numbers come out without thousands grouping: 1234 stays
    // "1234".
    if (casas < 1) return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString FormatarComMascara(double valor, const QString& mascaraDada)
{
    const QString mascara = mascaraDada.isEmpty() ? QStringLiteral(",0.00") : mascaraDada;
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    const QString parteInteira = ponto >= 0 ? mascara.left(ponto) : mascara;
    const QString parteDecimal = ponto >= 0 ? mascara.mid(ponto + 1) : QString();
    const bool milhar = parteInteira.contains(QLatin1Char(','));
    const int casasMin = int(parteDecimal.count(QLatin1Char('0')));
    // "0" places are mandatory and "#" places optional. With ",0.0#", 2.5 is rounded to "2.50" and
    // loses the last zero, giving "2,5".
    const int casasMax = casasMin + int(parteDecimal.count(QLatin1Char('#')));

    // Arredonda metade para longe do zero, como a formatação de máscara.
    const double fator = std::pow(10.0, casasMax);
    const double arredondado = std::round(std::fabs(valor) * fator) / fator;
    QString texto = QString::number(arredondado, 'f', casasMax);
    QString inteiro = texto.section(QLatin1Char('.'), 0, 0);
    QString fracao = casasMax > 0 ? texto.section(QLatin1Char('.'), 1, 1) : QString();
    while (fracao.size() > casasMin && fracao.endsWith(QLatin1Char('0'))) fracao.chop(1);

    const int digitosMin = int(parteInteira.count(QLatin1Char('0')));
    // A mask without "0" in the integer part drops a lone zero: 0.5 with "#.##" becomes ",5".
    if (digitosMin == 0 && inteiro == QLatin1String("0") && !fracao.isEmpty()) inteiro.clear();
    while (inteiro.size() < digitosMin) inteiro.prepend(QLatin1Char('0'));
    if (milhar) {
        // Works from the right so that earlier insertions don't shift later positions: "1234567"
        // gets a dot at 4, then at 1, giving "1.234.567".
        for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    }
    QString r = inteiro;
    if (!fracao.isEmpty()) r += QLatin1Char(',') + fracao;
    // Tested after rounding, so -0.001 with two places prints "0,00" without a minus sign.
    const bool zero = arredondado == 0.0;
    if (valor < 0 && !zero) r.prepend(QLatin1Char('-'));
    return r;
}

TDoxDFeReport::TDoxDFeReport()
    : m_Sistema(QStringLiteral("Balvex - Sistema de Gestão"))
{
}

TDoxDFeReport::~TDoxDFeReport() = default;

void TDoxDFeReport::SetNumCopias(int v)
{
    if (v >= 0) m_NumCopias = v;
}

QString TDoxDFeReport::PathPDF()
{
    QString pasta = Aparar(m_PathPDF);
    // Sem pasta configurada: "pdf" na pasta de dados do programa (a pasta do
    // executável pode não aceitar escrita).
    if (pasta.isEmpty()) pasta = PastaPrograma() + QStringLiteral("/pdf/");
    if (m_UsaSeparadorPathPDF) {
        pasta = Aparar(FormatarPathPDF(pasta));
        // An override of FormatarPathPDF may return a folder without the final separator, so it is
        // put back here.
        pasta = ComSeparadorFinal(pasta);
    }
    return pasta;
}

void TDoxDFeReport::SetPathPDF(const QString& valor)
{
    if (valor == m_PathPDF) return;
    QString v = Aparar(valor);
    QString arquivo;
    // "/tmp/nota.pdf" splits into "/tmp/" and "nota.pdf". A dotted folder needs its final
    // separator to be taken as a folder.
    if (TemExtensao(v)) {
        const qsizetype sep = UltimoSeparador(v);
        arquivo = v.mid(sep + 1);
        v = v.left(sep + 1);
    }
    v = Aparar(v);
    if (!v.isEmpty()) m_PathPDF = ComSeparadorFinal(v);
    // The name carries no separator by now, so SetNomeDocumento leaves the folder just stored
    // alone.
    if (!arquivo.isEmpty()) SetNomeDocumento(arquivo);
}

void TDoxDFeReport::SetNomeDocumento(const QString& valor)
{
    if (valor == m_NomeDocumento) return;
    QString v = Aparar(valor);
    const qsizetype sep = UltimoSeparador(v);
    if (sep >= 0) {
        m_PathPDF = ComSeparadorFinal(v.left(sep + 1));
        v = v.mid(sep + 1);
    }
    if (v.isEmpty()) return;
    if (!TemExtensao(v)) v += QStringLiteral(".pdf");
    m_NomeDocumento = v;
}

QString TDoxDFeReport::FormatarPathPDF(const QString& pasta)
{
    return pasta;
}

QString TDoxDFeReport::FormatarQuantidade(double valor, bool forcarDecimais)
{
    const double fracao = valor - std::trunc(valor);
    if (fracao > 0 || forcarDecimais) {
        const TCasasDecimais& c = m_CasasDecimais;
        return FormatarComMascara(valor, c.Formato() == TDetFormato::tdetMascara ? c.MaskqCom()
                                                                                  : MascaraCasasDecimais(c.qCom()));
    }
    // Forma simples: inteiro sem casas; negativo com fração pela vírgula.
    QString t = QString::number(valor, 'g', 15);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString TDoxDFeReport::FormatarValorUnitario(double valor)
{
    const TCasasDecimais& c = m_CasasDecimais;
    return FormatarComMascara(valor, c.Formato() == TDetFormato::tdetMascara ? c.MaskvUnCom()
                                                                              : MascaraCasasDecimais(c.vUnCom()));
}

QString TDoxDFeReport::FormatarAliquota(double valor)
{
    const TCasasDecimais& c = m_CasasDecimais;
    return FormatarComMascara(valor, c.Formato() == TDetFormato::tdetMascara ? c.MaskAliquota()
                                                                              : MascaraCasasDecimais(c.Aliquota()));
}
