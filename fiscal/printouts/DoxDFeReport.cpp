/*
 * Keeps the folder and file name of the PDFs of the fiscal printouts and turns numbers into
 * Brazilian text. The two setters feed each other: a path that ends in a file name also sets the
 * document name, and a name that carries a folder also sets the path. The number formatters pick a
 * mask, either the stored one or one built from the number of decimals, and leave rounding and
 * grouping to FormatarComMascara.
 */
#include "fiscal/printouts/DoxDFeReport.h"

#include "platform/PastaPrograma.h"

#include <QDir>

#include <cmath>

namespace {

QString ComBarraFinal(QString pasta)
{
    // Empty text stays empty; with a slash added it would turn into the root folder.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Aparado como os textos de caminho: caracteres de controle e brancos nas pontas.
QString Aparado(const QString& texto)
{
    int ini = 0, fim = int(texto.size());
    while (ini < fim && texto.at(ini).unicode() < 33) ++ini;
    while (fim > ini && texto.at(fim - 1).unicode() < 33) --fim;
    return texto.mid(ini, fim - ini);
}

int PosicaoUltimoSeparador(const QString& texto)
{
    // Gives -1 when there is no separator, so mid(sep + 1) then takes the whole text. The colon
    // counts too: "C:nota.pdf" splits after it.
    return int(std::max({texto.lastIndexOf(QLatin1Char('/')), texto.lastIndexOf(QLatin1Char('\\')),
                         texto.lastIndexOf(QLatin1Char(':'))}));
}

} // namespace

QString MascaraCasas(int casas)
{
    if (casas < 1) return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString FormatarComMascara(double valor, const QString& mascara)
{
    // Example: 1234.565 with ",0.00" has 2 decimals and a scale of 100; 123456.5 rounds to 123457
    // and comes out as "1.234,57".
    const QString m = mascara.isEmpty() ? QStringLiteral(",0.00") : mascara;
    const int ponto = int(m.indexOf(QLatin1Char('.')));
    int casas = 0;
    if (ponto >= 0)
        for (int i = ponto + 1; i < m.size() && (m.at(i) == QLatin1Char('0') || m.at(i) == QLatin1Char('#')); ++i)
            ++casas;
    const bool milhar = m.left(ponto >= 0 ? ponto : m.size()).contains(QLatin1Char(','));
    const double escala = std::pow(10.0, casas);
    // metade para longe do zero, com folga para o erro do double
    double arred = std::round(std::fabs(valor) * escala + 1e-7) / escala;
    // The sign is decided after rounding, so -0.001 with two decimals gives "0,00" and not
    // "-0,00".
    const bool negativo = valor < 0 && arred > 0;
    QString texto = QString::number(arred, 'f', casas);
    QString inteira = texto.section(QLatin1Char('.'), 0, 0);
    const QString frac = casas > 0 ? texto.section(QLatin1Char('.'), 1, 1) : QString();
    if (milhar)
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
    QString r = inteira;
    if (casas > 0) r += QLatin1Char(',') + frac;
    return negativo ? QLatin1Char('-') + r : r;
}

QString TDoxDFeReport::PathPDF()
{
    QString pasta = Aparado(m_pathPDF);
    if (pasta.isEmpty()) pasta = ComBarraFinal(PastaPrograma()) + QStringLiteral("pdf/");
    if (UsaSeparadorPathPDF) {
        // FormatarPathPDF can be overridden, so its result is trimmed and closed with a slash
        // again.
        pasta = Aparado(FormatarPathPDF(pasta));
        pasta = ComBarraFinal(pasta);
    }
    return pasta;
}

void TDoxDFeReport::SetPathPDF(const QString& valor)
{
    if (valor == m_pathPDF) return;
    QString v = Aparado(valor);
    QString nome;
    const int sep = PosicaoUltimoSeparador(v);
    // A dot in the last part marks a file name: "/pdf/nota.pdf" gives the folder "/pdf/" and the
    // name "nota.pdf". A folder with a dot in its own name therefore needs its trailing slash.
    if (v.mid(sep + 1).contains(QLatin1Char('.'))) {
        nome = v.mid(sep + 1);
        v = v.left(sep + 1);
    }
    if (!v.isEmpty()) m_pathPDF = ComBarraFinal(Aparado(v));
    if (!nome.isEmpty()) SetNomeDocumento(nome);
}

void TDoxDFeReport::SetNomeDocumento(const QString& valor)
{
    if (valor == m_nomeDocumento) return;
    QString v = Aparado(valor);
    const int sep = PosicaoUltimoSeparador(v);
    if (sep >= 0) {
        m_pathPDF = ComBarraFinal(v.left(sep + 1));
        v = v.mid(sep + 1);
    }
    // A value that was only a folder ends here, with the path changed and the name kept.
    if (v.isEmpty()) return;
    if (!v.contains(QLatin1Char('.'))) v += QStringLiteral(".pdf");
    m_nomeDocumento = v;
}

QString TDoxDFeReport::FormatarQuantidade(double valor, bool forcarDecimais) const
{
    const double frac = valor - std::trunc(valor);
    // With 2 decimals, 2.5 gives "2,50"; 3 gives "3", or "3,00" when forcarDecimais is set.
    if (frac > 0 || forcarDecimais) {
        if (m_casas.Formato == TDetFormato::tdetMascara) return FormatarComMascara(valor, m_casas.MaskqCom);
        return FormatarComMascara(valor, MascaraCasas(m_casas.qCom()));
    }
    // valor inteiro (ou negativo): a forma simples, sem casas desnecessárias
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TDoxDFeReport::FormatarValorUnitario(double valor) const
{
    if (m_casas.Formato == TDetFormato::tdetMascara) return FormatarComMascara(valor, m_casas.MaskvUnCom);
    return FormatarComMascara(valor, MascaraCasas(m_casas.vUnCom()));
}

QString TDoxDFeReport::FormatarAliquota(double valor) const
{
    if (m_casas.Formato == TDetFormato::tdetMascara) return FormatarComMascara(valor, m_casas.MaskAliquota);
    return FormatarComMascara(valor, MascaraCasas(m_casas.Aliquota()));
}
