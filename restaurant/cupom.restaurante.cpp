/*
 * Builds the table check and the pizza slip as lists of text lines with embedded print marks, then
 * delivers them. The thermal printer receives the marked lines as they are; without one,
 * CupomEmPagina interprets the marks itself and lays the lines out on a single page for preview or
 * file. A new mark used in the line builders must therefore also be known to CupomEmPagina, or it
 * shows up there as text. An empty list means there is nothing to print, and delivery ends at
 * once.
 */
#include "restaurant/cupom.restaurante.h"
#include "issuing/nfe/model.nf_comum.h"

#include "data/QuorCore.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "restaurant/restaurante.comum.h"
#include "data/QuorConfigPapel.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/SaidaImpressao.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QStandardItemModel>

using namespace RestauranteComum;

namespace CupomRestaurante {

namespace {

void Cabecalho(QStringList& l, const QString& titulo)
{
    // Configurações que a função lê (usuário e terminal); encobre o Config global.
    const TConfigPapeis<IConfigSessao> Config;
    // Read once for both date and time, so a slip made at midnight cannot pair the old day with
    // the new hour.
    const QDateTime agora = NFComum::AgoraNaUFDaEmpresa();
    // Three separate entries: the marks opened in the first stay in force for the title in the
    // second and are closed by the third.
    l << QStringLiteral("<e></ce><n>") << titulo << QStringLiteral("</n></e></ae>");
    l << QStringLiteral("Data: ") + agora.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Hora: ") +
             agora.time().toString(QStringLiteral("HH:mm"));
    l << QStringLiteral("Caixa (PDV %1)").arg(Config->GetTerminal());
    l << QStringLiteral("</linha_dupla>");
}

} // namespace

QStringList LinhasMesa(int mesa, const QStandardItemModel* dados)
{
    // The empty list makes Entrega return without printing, so a table with no rows yields no
    // slip, not even a header.
    if (!dados || dados->rowCount() == 0) return {};
    QStringList l;
    Cabecalho(l, QStringLiteral("MESA ") + DoisDigitos(mesa));
    Currency total;
    for (int i = 0; i < dados->rowCount(); ++i) {
        if (!Marcada(*dados, i)) continue;
        // The amount comes from the TOTAL column and feeds both the item line and the sum; it is
        // not recomputed from QTD and VALOR.
        const Currency t = Dinheiro(*dados, i, QStringLiteral("TOTAL"));
        l << Texto(*dados, i, QStringLiteral("CODIGO")) + QStringLiteral(" - ") + Texto(*dados, i, QStringLiteral("DESCR"));
        l << QStringLiteral("%1 x %2 = %3")
                 .arg(Dinheiro(*dados, i, QStringLiteral("QTD")).ParaTextoBR(4),
                      Dinheiro(*dados, i, QStringLiteral("VALOR")).ParaTextoBR(2), t.ParaTextoBR(2));
        l << QStringLiteral("</linha_simples>");
        total += t;
    }
    l << QStringLiteral("<n>TOTAL: R$ ") + total.ParaTextoBR(2) + QStringLiteral("</n>");
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("</ce>CONFERENCIA - NAO E DOCUMENTO FISCAL</ae>");
    l << QStringLiteral("</pular_linhas>");
    return l;
}

QStringList LinhasPizza(const QString& texto, int mesa)
{
    if (Tools->TextoVazio(texto)) return {};
    QStringList l;
    Cabecalho(l, mesa > 0 ? QStringLiteral("PIZZA - MESA ") + DoisDigitos(mesa) : QStringLiteral("PIZZA"));
    QString t = texto;
    // The pair must be replaced before the lone carriage return. In the other order "a\r\nb" would
    // become three lines, with a blank one in the middle, instead of two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l << t.split(QLatin1Char('\n'));
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("</pular_linhas>");
    return l;
}

namespace {

constexpr double LarguraBobinaMm = 80;
constexpr double MargemBobinaMm = 4;

// Largura em milímetros de um texto na fonte (as métricas são de 600 pontos
// por polegada).
double LarguraMm(const TFonteRelatorio& fonte, const QString& texto)
{
    return MetricasFonteRelatorio(fonte).horizontalAdvance(texto) * 25.4 / 600.0;
}

// Quebra o texto em linhas que cabem na largura, entre palavras; a palavra
// maior que a linha vai inteira (o desenho a corta na borda).
QStringList QuebraTexto(const TFonteRelatorio& fonte, const QString& texto, double largura)
{
    // Fills each line greedily and starts a new one at the word that would overflow. The last line
    // is added after the loop, so the result has at least one entry.
    QStringList linhas;
    QString atual;
    for (const QString& palavra : texto.split(QLatin1Char(' '))) {
        const QString tentativa = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
        // The isEmpty test keeps an oversized first word from pushing an empty line ahead of it.
        if (!atual.isEmpty() && LarguraMm(fonte, tentativa) > largura) {
            linhas << atual;
            atual = palavra;
        } else {
            atual = tentativa;
        }
    }
    linhas << atual;
    return linhas;
}

// Entrega do cupom: na impressora térmica configurada, como sempre; sem
// ela, o mesmo cupom numa página da largura da bobina vai pela saída das
// impressões: a visualização (de onde se imprime na impressora do sistema)
// e, sem impressora nenhuma, um PDF na pasta dos impressos com o aviso de
// onde ficou.
void Entrega(const QStringList& linhas, const QString& titulo)
{
    if (linhas.isEmpty()) return;
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    // A printer name made only of spaces counts as not configured.
    if (!Config->GetTermicaImpressora().trimmed().isEmpty()) {
        NovoDoxTools()->ImprimeTermica(linhas);
        return;
    }
    try {
        const TRelatorioPreparado pagina = CupomEmPagina(linhas, titulo);
        const auto& visualizador = TDFeReportFortes::VisualizadorImpressao;
        if (SaidaImpressao::ImpressoraDisponivel(QString()).isEmpty()) {
            SaidaImpressao::GravaSemImpressora(pagina, titulo);
            if (visualizador) visualizador(pagina);
            return;
        }
        SaidaImpressao::TPedido pedido;
        pedido.Titulo = titulo;
        pedido.Visualizar = true;
        pedido.Visualizador = visualizador;
        SaidaImpressao::Entrega(pagina, pedido);
    } catch (const ERelatorio& e) {
        // Reached only by ERelatorio from the page route; the thermal branch has already returned
        // before the try.
        Tools->Erro(QStringLiteral("Impressão"), titulo + QStringLiteral(" não foi impresso.\r\n") + e.Mensagem());
    }
}

} // namespace

// Walks the lines with y as a running height in millimetres, turning each into text or rule items.
// The page has no fixed height: it grows with the content and is set at the end.
TRelatorioPreparado CupomEmPagina(const QStringList& linhas, const QString& titulo)
{
    // Marks accepted and dropped from the text with no effect on the page. A mark neither here nor
    // in the chain below is printed as ordinary characters.
    static const QStringList marcasSemEfeito = {QStringLiteral("</zera>"), QStringLiteral("</corte_total>"),
                                                QStringLiteral("</corte_parcial>"), QStringLiteral("<c>"),
                                                QStringLiteral("</c>")};
    // 80 - 2 * 4 = 72 mm, used both as the wrapping limit and as the width of text and rules.
    constexpr double util = LarguraBobinaMm - 2 * MargemBobinaMm;
    TRelatorioPreparado r;
    r.Titulo = titulo;
    TPaginaPreparada p;
    p.Largura = LarguraBobinaMm;
    double y = MargemBobinaMm;
    // Declared outside the loop because a mark stays in force across lines until its closing mark
    // appears.
    bool centro = false, negrito = false, expandido = false;
    auto traco = [&](double altura) {
        TItemPreparado i;
        i.Objeto.Tipo = TTipoObjeto::Linha;
        i.Objeto.X = MargemBobinaMm;
        i.Objeto.Y = altura;
        i.Objeto.Largura = util;
        i.Objeto.Altura = 0;
        p.Itens.push_back(i);
    };
    for (const QString& linha : linhas) {
        // Rules are recognised only when the mark is the whole entry, in lower case; joined to
        // other text it would be printed literally.
        if (linha == QLatin1String("</linha_simples>") || linha == QLatin1String("</linha_dupla>")) {
            traco(y + 1.5);
            if (linha == QLatin1String("</linha_dupla>")) traco(y + 2.1);
            y += 3.5;
            continue;
        }
        // As marcas mudam o estado; a linha sai com o estado da sua primeira letra.
        QString texto;
        bool linhaCentro = false, linhaNegrito = false, linhaExpandida = false;
        int pulos = 0;
        for (qsizetype i = 0; i < linha.size();) {
            if (linha.at(i) == QLatin1Char('<')) {
                const qsizetype fim = linha.indexOf(QLatin1Char('>'), i);
                // Without a closing bracket fim is -1 and marca stays empty, so the "<" of "2 < 3"
                // is kept as text. Lower-casing makes "<N>" equal to "<n>".
                const QString marca = fim > i ? linha.mid(i, fim - i + 1).toLower() : QString();
                bool conhecida = true;
                if (marca == QLatin1String("</ce>")) centro = true;
                else if (marca == QLatin1String("</ae>") || marca == QLatin1String("</ad>")) centro = false;
                else if (marca == QLatin1String("<e>")) expandido = true;
                else if (marca == QLatin1String("</e>")) expandido = false;
                else if (marca == QLatin1String("<n>")) negrito = true;
                else if (marca == QLatin1String("</n>")) negrito = false;
                else if (marca == QLatin1String("</pular_linhas>")) ++pulos;
                else conhecida = marcasSemEfeito.contains(marca);
                if (conhecida) {
                    i = fim + 1;
                    continue;
                }
            }
            // In "<n>TOTAL: R$ 5,00</n>" bold is already off when the scan ends, so the style is
            // saved at the "T"; reading negrito after the loop would lose it.
            if (texto.isEmpty()) {
                linhaCentro = centro;
                linhaNegrito = negrito;
                linhaExpandida = expandido;
            }
            texto += linha.at(i);
            ++i;
        }
        // An entry holding only marks takes no text height, but its state changes remain for the
        // next lines and each "</pular_linhas>" still adds 4 mm.
        if (texto.trimmed().isEmpty()) {
            y += 4 * pulos;
            continue;
        }
        TFonteRelatorio fonte;
        fonte.Tamanho = linhaExpandida ? 12 : 8.5;
        fonte.Negrito = linhaNegrito;
        const double altura = linhaExpandida ? 6 : 4;
        // Each wrapped part becomes its own item and moves y down, so a normal line broken in two
        // takes 8 mm and an expanded one 12 mm.
        for (const QString& parte : QuebraTexto(fonte, texto, util)) {
            TItemPreparado i;
            i.Objeto.Tipo = TTipoObjeto::Texto;
            i.Objeto.X = MargemBobinaMm;
            i.Objeto.Y = y;
            i.Objeto.Largura = util;
            i.Objeto.Altura = altura;
            i.Objeto.Fonte = fonte;
            i.Objeto.Alinhamento = linhaCentro ? TAlinhamento::Centro : TAlinhamento::Esquerda;
            i.Objeto.Vertical = TAlinhamentoVertical::Meio;
            i.Objeto.Texto = parte;
            i.Texto = parte;
            p.Itens.push_back(i);
            y += altura;
        }
        // The feed comes after the text, wherever the mark stood in the line.
        y += 4 * pulos;
    }
    // Adds the bottom margin to the final y: one normal text line gives 4 + 4 + 4 = 12 mm.
    p.Altura = y + MargemBobinaMm;
    r.Paginas.push_back(p);
    return r;
}

void ImprimeMesa(int mesa, const QStandardItemModel* dados)
{
    Entrega(LinhasMesa(mesa, dados), QStringLiteral("Cupom da mesa ") + DoisDigitos(mesa));
}

void ImprimePizza(const QString& texto, int mesa)
{
    Entrega(LinhasPizza(texto, mesa), QStringLiteral("Cupom da pizza"));
}

} // namespace CupomRestaurante
