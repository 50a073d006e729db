/*
 * Builds the till's thermal printer slips as lists of text lines with layout tags, and sends them
 * to the printer. The Linhas methods collect data from the models or from their arguments and
 * return lines without printing; the Imprime methods call the matching one and pass the result on.
 * A record that cannot be found gives an empty list, which is not printed. Tables in memory are
 * read by field name through TLeitor, and the shift slips share CabecalhoCaixa. A file-level
 * moment, set through DefineMomentoCupom, can replace the clock in the slips that show the current
 * time.
 */
#include "pos/controller.cupom.h"

#include "data/QuorCore.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/model.cliente.h"
#include "data/QuorDB.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.sangria.h"
#include "pos/model.despesa.h"
#include "pos/model.pagamento.h"
#include "pos/model.pos_comum.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "data/QuorConfigPapel.h"

#include <QDateTime>
#include <QStandardItemModel>

namespace {

// Starts out invalid, as a default QDateTime is, and while it stays so Agora reads the till clock.
// Once set, it applies to every controller instance, because it belongs to the file and not to an
// object.
QDateTime MomentoFixo;

QDateTime Agora()
{
    return MomentoFixo.isValid() ? MomentoFixo : PosComum::AgoraDoCaixa();
}

QString Data(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Hora(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

// Adds a text of several lines as separate list entries, so that each entry holds one printed
// line. Blank text adds nothing, which lets callers pass optional messages without testing them
// first.
void Mensagem(QStringList& l, const QString& texto)
{
    if (Tools->TextoVazio(texto)) return;
    QString t = texto;
    // The pair must be replaced before the lone carriage return; in the other order "A\r\nB" would
    // become "A\n\nB" and print a blank line between A and B. As written, "A\r\nB\rC" gives three
    // entries: A, B and C.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l << t.split(QLatin1Char('\n'));
}

void ImpressoEm(QStringList& l)
{
    // The moment is read once and then split, so the date and the hour belong to the same instant
    // even when the slip is built around midnight.
    const QDateTime a = Agora();
    l << QStringLiteral("Impresso em: ") + Data(a.date()) + QLatin1Char(' ') + Hora(a.time());
}

// Leitura de uma célula do conjunto em memória pelo nome do campo.
class TLeitor {
public:
    // Maps header texts to column numbers once, so the model must already have its columns when
    // the reader is built. Only a reference to the model is kept, so the model must outlive the
    // reader. If two columns share a header, the later one wins.
    explicit TLeitor(const QStandardItemModel& d) : m_d(d)
    {
        for (int c = 0; c < d.columnCount(); ++c) m_colunas.insert(d.headerData(c, Qt::Horizontal).toString(), c);
    }
    int Linhas() const { return m_d.rowCount(); }
    QVariant Valor(int linha, const QString& campo) const
    {
        // An unknown field or an empty cell gives an invalid QVariant instead of an error. Callers
        // then see an empty text, a false flag or an invalid date, so a misspelt field name shows
        // up only as a blank on the slip.
        const int c = m_colunas.value(campo, -1);
        if (c < 0 || !m_d.item(linha, c)) return {};
        return m_d.item(linha, c)->data(Qt::EditRole);
    }
    QString Texto(int linha, const QString& campo) const { return Valor(linha, campo).toString(); }
    Currency Dinheiro(int linha, const QString& campo) const
    {
        // Goes through the cell's text, and text that Currency cannot parse counts as a default
        // Currency. Sums over a column therefore carry on past blank cells.
        return Currency::DeTexto(Texto(linha, campo)).value_or(Currency());
    }

private:
    const QStandardItemModel& m_d;
    QHash<QString, int> m_colunas;
};

void Titulo(QStringList& l, const QString& titulo)
{
    // The tags opened in the first entry are closed in the third, so the three entries must stay
    // together and in this order.
    l << QStringLiteral("<e></ce><n>") << titulo << QStringLiteral("</n></e></ae>");
}

void DataHora(QStringList& l, const QDate& d, const QTime& t)
{
    l << QStringLiteral("Data: ") + Data(d) + QStringLiteral(" - Hora: ") + Hora(t);
}

// Cabeçalho dos cupons do turno; false quando a abertura não existe.
bool CabecalhoCaixa(QStringList& l, int idAbertura, const QString& titulo, QStandardItemModel& dados)
{
    // Configurações que a função lê (caixa); encobre o Config global.
    const TConfigPapeis<IConfigCaixa> Config;
    // Both early exits come before anything is added to l, so a caller that gets false has no
    // half-built slip to discard.
    if (idAbertura <= 0) return false;
    // The row is loaded into the caller's model, not a local one, because LinhasAbertura and
    // LinhasFechamento go on to read their amounts from row 0 of the same data.
    NovoAberturaCaixaModel()->dadosAbertura(dados, idAbertura);
    const TLeitor a(dados);
    if (a.Linhas() == 0) return false;
    Mensagem(l, Config->GetCupomMsgInicio());
    Titulo(l, titulo);
    ImpressoEm(l);
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("Terminal: ") + a.Texto(0, QStringLiteral("PDV")) + QStringLiteral("  -  Abertura no. ") +
             a.Texto(0, QStringLiteral("ID"));
    l << QStringLiteral("Operador: ") + a.Texto(0, QStringLiteral("OPERADOR"));
    l << QStringLiteral("Aberto em: ") + Data(a.Valor(0, QStringLiteral("DATA_ABERTURA")).toDate()) +
             QStringLiteral(" as ") + Hora(a.Valor(0, QStringLiteral("HORA_ABERTURA")).toTime());
    // The closing date is printed only for a shift that is no longer open, so the same header
    // serves both the opening slip and later extracts.
    if (!a.Valor(0, QStringLiteral("ABERTO")).toBool())
        l << QStringLiteral("Fechado em: ") + Data(a.Valor(0, QStringLiteral("DATA_FECHAMENTO")).toDate()) +
                 QStringLiteral(" as ") + Hora(a.Valor(0, QStringLiteral("HORA_FECHAMENTO")).toTime());
    l << QStringLiteral("</linha_dupla>");
    return true;
}

// Comprovante de sangria ou de despesa.
QStringList Comprovante(const QString& titulo, const QString& verbo, const QDate& data, const QTime& hora,
                        Currency valor, const QString& descr)
{
    // Configurações que a função lê (caixa); encobre o Config global.
    const TConfigPapeis<IConfigCaixa> Config;
    QStringList l;
    Mensagem(l, Config->GetCupomMsgInicio());
    Titulo(l, titulo);
    DataHora(l, data, hora);
    l << QStringLiteral("</linha_dupla>");
    // The verb comes from the caller and starts the sentence: "Pagamos" for an expense,
    // "Retiramos" for a cash withdrawal. The amount alone sits inside the tag pair.
    l << verbo + QStringLiteral(" a quantia de <n>R$ ") + valor.ParaTextoBR() + QStringLiteral("</n>");
    if (!Tools->TextoVazio(descr)) l << QStringLiteral("referente a ") + descr;
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("</pular_linhas>") << QStringLiteral("</pular_linhas>")
      << QString(31, QLatin1Char('_')) << QStringLiteral("Responsavel") << QStringLiteral("</linha_simples>");
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

// Uma seção do extrato: título, uma linha por movimento (e a descrição) e o total.
void SecaoMovimento(QStringList& l, const QStandardItemModel& dados, const QString& titulo)
{
    const TLeitor d(dados);
    // A section without rows leaves no trace, not even its title, so LinhasExtrato can call this
    // for every kind of movement without checking first.
    if (d.Linhas() == 0) return;
    l << QStringLiteral("<n>") + titulo + QStringLiteral("</n>");
    for (int i = 0; i < d.Linhas(); ++i) {
        l << Data(d.Valor(i, QStringLiteral("DATA")).toDate()) + QLatin1Char(' ') +
                 Hora(d.Valor(i, QStringLiteral("HORA")).toTime()) + QStringLiteral(" - R$ ") +
                 d.Dinheiro(i, QStringLiteral("VALOR")).ParaTextoBR();
        const QString descr = d.Texto(i, QStringLiteral("DESCR"));
        if (!Tools->TextoVazio(descr)) l << QStringLiteral("  ") + descr;
    }
    // The total is worked out by SomaValor over the whole model, not added up in the loop above,
    // so it covers the same rows that were just listed.
    l << QStringLiteral("Total: R$ ") + SomaValor(dados).ParaTextoBR() << QStringLiteral("</linha_simples>");
}

void Imprime(const QStringList& l)
{
    // An empty list is how the Linhas methods report that there is nothing to print, and stopping
    // here keeps a blank job from reaching the printer.
    if (!l.isEmpty()) NovoDoxTools()->ImprimeTermica(l);
}

// O recebido em cada forma e o dinheiro que a gaveta deve ter: "Em Caixa"
// soma todas as formas, e quem confere a gaveta conta só o dinheiro.
void BlocoDinheiro(QStringList& l, const TTotaisCaixa& t)
{
    // With no forms of payment the heading and its rule are left out, but the drawer amount below
    // is printed in either case.
    if (!t.Formas.isEmpty())
        l << QStringLiteral("<n>RECEBIDO POR FORMA</n>") << LinhasPorForma(t.Formas) << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<n>Dinheiro em gaveta: R$ ") + t.DinheiroEmGaveta().ParaTextoBR() + QStringLiteral("</n>")
      << QStringLiteral("</linha_simples>");
}

} // namespace

void DefineMomentoCupom(const QDateTime& momento)
{
    // Passing an invalid QDateTime takes the fixed moment away and brings the till clock back.
    MomentoFixo = momento;
}

// Loads the sale, its items, payments and instalments first and only then writes the slip from top
// to bottom. An id of zero or less, or a sale that resumo does not find, gives an empty list.
QStringList TCupomController::LinhasVenda(int idVenda)
{
    if (idVenda <= 0) return {};
    std::shared_ptr<ICliente> cliente;
    Currency valor, pago;
    // A true result is what allows cliente to be dereferenced further down; valor and pago are
    // also filled here and feed the totals block.
    if (!NovoVendaModel()->resumo(idVenda, cliente, valor, pago)) return {};
    QDate data;
    QTime hora;
    QString tipo, operador;
    int pdv = 0;
    NovoVendaModel()->cabecalhoCupom(idVenda, data, hora, tipo, pdv, operador);
    QStandardItemModel itens, pagamentos, parcelas;
    NovoVendaItemModel()->get(itens, idVenda);
    NovoPagamentoModel()->get(pagamentos, idVenda, true);
    NovoParcelaModel()->get(parcelas, idVenda, false, true, false);
    // The readers are created after the three queries because TLeitor maps the columns in its
    // constructor; built earlier, they would find no fields.
    const TLeitor it(itens), pg(pagamentos), pc(parcelas);

    Currency troco;
    // Change is recorded per payment, and the slip shows the sum: payments with 5.00 and 2.00 of
    // change give 7.00 in the totals block, while each payment still lists its own.
    for (int i = 0; i < pg.Linhas(); ++i) troco += pg.Dinheiro(i, QStringLiteral("TROCO"));
    QStringList vendedores;
    for (int i = 0; i < it.Linhas(); ++i) {
        // Keeps each seller once, in order of first appearance: items sold by Ana, Bia and Ana
        // again give "Ana / Bia". Names are compared exactly, so a difference in case or spacing
        // counts as another seller.
        const QString v = it.Texto(i, QStringLiteral("VENDEDOR"));
        if (!v.trimmed().isEmpty() && !vendedores.contains(v)) vendedores << v;
    }

    QStringList l;
    Mensagem(l, Config->GetCupomMsgInicio());
    ImpressoEm(l);
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("Cliente no. ") + QString::number(cliente->GetID());
    l << QStringLiteral("Cliente: ") + cliente->GetRAZAO();
    // The address needs both the setting and a customer id above 1, so customer 1 is printed with
    // number and name only. The closing double rule belongs to this block and is skipped along
    // with it.
    if (Config->GetCupomImprimeEndereco() && cliente->GetID() > 1) {
        auto c = NovoClienteModel()->find(cliente->GetID());
        if (c) {
            // Each part brings its own separator and is added only when filled in, so street "Rua
            // A", number 10, district Centro and complement Fundos give "Rua A, 10 - Centro
            // (Fundos)", and a missing district leaves no stray dash.
            QString end = c->GetLOGRADOURO();
            if (!c->GetNUMERO().trimmed().isEmpty()) end += QStringLiteral(", ") + c->GetNUMERO();
            if (!c->GetBAIRRO().trimmed().isEmpty()) end += QStringLiteral(" - ") + c->GetBAIRRO();
            if (!c->GetCOMPLEMENTO().trimmed().isEmpty()) end += QStringLiteral(" (") + c->GetCOMPLEMENTO() + QLatin1Char(')');
            if (!end.trimmed().isEmpty()) l << end;
            QString fone = Tools->FormataFone(c->GetTEL1());
            if (!c->GetTEL2().trimmed().isEmpty()) fone += QStringLiteral(" / ") + Tools->FormataFone(c->GetTEL2());
            if (!fone.trimmed().isEmpty()) l << QStringLiteral("Fone: ") + fone;
        }
        l << QStringLiteral("</linha_dupla>");
    }
    l << QStringLiteral("Venda no. %1 - %2").arg(idVenda).arg(tipo);
    l << QStringLiteral("Data: ") + Data(data) + QStringLiteral(" - Hora: ") + Hora(hora);
    l << QStringLiteral("Caixa no. %1 - Operador: %2").arg(pdv).arg(operador);
    const QString textoVendedores = vendedores.join(QStringLiteral(" / "));
    if (!textoVendedores.trimmed().isEmpty()) l << QStringLiteral("Vendedor: ") + textoVendedores;
    l << QStringLiteral("</linha_simples>") << QStringLiteral("<e><n>ITENS</n></e>") << QStringLiteral("</pular_linhas>");
    for (int i = 0; i < it.Linhas(); ++i) {
        l << QStringLiteral("Cod: ") + it.Texto(i, QStringLiteral("CODIGO"));
        l << it.Texto(i, QStringLiteral("DESCR"));
        // The quantity is also read as Currency but shown with four decimals, so that fractions
        // such as 0.125 are not rounded away on the slip.
        l << it.Dinheiro(i, QStringLiteral("VALOR")).ParaTextoBR() + QStringLiteral(" Vun x ") +
                 it.Dinheiro(i, QStringLiteral("QTD")).ParaTextoBR(4) + QStringLiteral(" Qtd - Desc ") +
                 it.Dinheiro(i, QStringLiteral("DESCONTO")).ParaTextoBR();
        l << QStringLiteral("Total Item: R$ ") + it.Dinheiro(i, QStringLiteral("TOTAL")).ParaTextoBR();
        // The separator goes between items and not after the last one, so three items get two; the
        // single rule after the loop closes the list. Payments and instalments follow the same
        // pattern.
        if (i < it.Linhas() - 1) l << QStringLiteral("--");
    }
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Total dos Itens: R$ ") + valor.ParaTextoBR();
    l << QStringLiteral("Total Pago:      R$ ") + pago.ParaTextoBR();
    // Computed here from the two amounts resumo returned: 100.00 in items with 60.00 paid leaves
    // 40.00. Change does not enter this subtraction.
    l << QStringLiteral("Restante:        R$ ") + (valor - pago).ParaTextoBR();
    if (troco > Currency()) l << QStringLiteral("Troco:           R$ ") + troco.ParaTextoBR();
    if (pg.Linhas() > 0) {
        l << QStringLiteral("</linha_simples>") << QStringLiteral("<e><n>PAGAMENTOS</n></e>") << QStringLiteral("</pular_linhas>");
        for (int i = 0; i < pg.Linhas(); ++i) {
            const Currency v = pg.Dinheiro(i, QStringLiteral("VALOR"));
            const Currency m = pg.Dinheiro(i, QStringLiteral("MULTA"));
            const Currency j = pg.Dinheiro(i, QStringLiteral("JUROS"));
            const Currency t = pg.Dinheiro(i, QStringLiteral("TROCO"));
            l << Data(pg.Valor(i, QStringLiteral("DATA")).toDate()) + QLatin1Char(' ') +
                     Hora(pg.Valor(i, QStringLiteral("HORA")).toTime()) + QStringLiteral(" - ") +
                     pg.Texto(i, QStringLiteral("FORMA"));
            l << QStringLiteral("Valor: ") + v.ParaTextoBR() + QStringLiteral(" + Juros: ") + j.ParaTextoBR();
            if (m > Currency()) l << QStringLiteral("Multa: ") + m.ParaTextoBR();
            // The payment total is value plus fine plus interest: 100.00 with 2.00 and 1.50 gives
            // 103.50. Change is shown on its own line and not deducted.
            l << QStringLiteral("Total: R$ ") + (v + m + j).ParaTextoBR();
            if (t > Currency()) l << QStringLiteral("Troco: R$ ") + t.ParaTextoBR();
            if (!pg.Texto(i, QStringLiteral("DESCR")).trimmed().isEmpty())
                l << QStringLiteral("Descr: ") + pg.Texto(i, QStringLiteral("DESCR"));
            if (!pg.Texto(i, QStringLiteral("BANDEIRA")).trimmed().isEmpty())
                l << QStringLiteral("Bandeira: ") + pg.Texto(i, QStringLiteral("BANDEIRA"));
            if (i < pg.Linhas() - 1) l << QStringLiteral("--");
        }
    }
    // Kept in a variable because it decides two separate parts of the slip: the instalment list
    // and, further down, the debt statement.
    const bool temParcelas = pc.Linhas() > 0;
    if (temParcelas) {
        l << QStringLiteral("</linha_simples>") << QStringLiteral("<e><n>PARCELAS</n></e>") << QStringLiteral("</pular_linhas>");
        for (int i = 0; i < pc.Linhas(); ++i) {
            l << QStringLiteral("Parcela: ") + pc.Texto(i, QStringLiteral("DESCR"));
            l << QStringLiteral("Data: ") + Data(pc.Valor(i, QStringLiteral("DATA")).toDate()) + QStringLiteral(" - Venc: ") +
                     Data(pc.Valor(i, QStringLiteral("VENCIMENTO")).toDate());
            l << QStringLiteral("Valor: R$ ") + pc.Dinheiro(i, QStringLiteral("VALOR")).ParaTextoBR();
            l << QStringLiteral("Pago: R$ ") + pc.Dinheiro(i, QStringLiteral("PAGO")).ParaTextoBR() +
                     QStringLiteral(" - Rest: R$ ") + pc.Dinheiro(i, QStringLiteral("RESTANTE")).ParaTextoBR();
            if (i < pc.Linhas() - 1) l << QStringLiteral("--");
        }
    }
    l << QStringLiteral("</linha_simples>");
    // The statement with its signature line appears only when the setting is on and the sale has
    // instalments, since its text refers to their due dates.
    if (temParcelas && Config->GetCupomDeclaracaoDivida()) {
        l << QStringLiteral("</pular_linhas>")
          << QStringLiteral("Declaro estar ciente e de acordo com o valor acima, comprometendo-me a efetuar o pagamento "
                            "nas datas de vencimento acordadas entre as partes.")
          << QStringLiteral("</pular_linhas>") << QString(31, QLatin1Char('_')) << QStringLiteral("Assinatura do Cliente")
          << QStringLiteral("</linha_simples>");
    }
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

// Works from its arguments and the configured messages, without querying the models, so the caller
// must pass instalments whose sale number, due date and total are already filled in.
QStringList TCupomController::LinhasRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido,
                                                Currency troco)
{
    QStringList l;
    Mensagem(l, Config->GetCupomMsgInicio());
    l << QStringLiteral("<e></ce><n>") << QStringLiteral("RECIBO DE RECEBIMENTO") << QStringLiteral("</n></e></ae>");
    ImpressoEm(l);
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("<n>Parcelas</n>");
    Currency soma;
    for (const TParcelaRecibo& p : parcelas) {
        // Only instalments marked with a capital "X" are listed and summed; the full list can be
        // passed in, and the others are ignored.
        if (p.SEL != QLatin1String("X")) continue;
        l << p.DESCR + QStringLiteral(" (Venc: ") + Data(p.VENCIMENTO) + QLatin1Char(')');
        l << QStringLiteral("  Venda no. %1 - R$ %2").arg(p.ID_VENDA).arg(p.TOTAL.ParaTextoBR());
        soma += p.TOTAL;
    }
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Total das Parcelas: R$ ") + soma.ParaTextoBR();
    l << QStringLiteral("Valor Recebido:     R$ ") + recebido.ParaTextoBR();
    if (troco > Currency()) l << QStringLiteral("Troco:              R$ ") + troco.ParaTextoBR();
    // The amount paid comes from the money handed over, not from soma: 100.00 received with 12.50
    // of change gives 87.50.
    l << QStringLiteral("<n>Total Pago:         R$ ") + (recebido - troco).ParaTextoBR() + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

void TCupomController::ImprimeVenda(int idVenda)
{
    const QStringList l = LinhasVenda(idVenda);
    if (!l.isEmpty()) NovoDoxTools()->ImprimeTermica(l);
}

void TCupomController::ImprimeRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco)
{
    // No test for an empty list is needed, because LinhasRecebimento returns at least its title
    // and totals even when no instalment is selected.
    NovoDoxTools()->ImprimeTermica(LinhasRecebimento(parcelas, recebido, troco));
}

void TCupomController::ReimprimeUltimo()
{
    NovoDoxTools()->ReimprimeUltimoCupom();
}

void TCupomController::AbreGaveta()
{
    NovoDoxTools()->AbreGaveta();
}

QStringList TCupomController::LinhasAbertura(int idAbertura)
{
    QStringList l;
    QStandardItemModel dados;
    // The header call also fills dados, so it has to come before the reader below, and its false
    // result becomes the empty list that Imprime ignores.
    if (!CabecalhoCaixa(l, idAbertura, QStringLiteral("ABERTURA DE CAIXA"), dados)) return {};
    const TLeitor a(dados);
    l << QStringLiteral("Fundo de Troco: R$ ") + a.Dinheiro(0, QStringLiteral("TROCO")).ParaTextoBR();
    l << QStringLiteral("</linha_simples>");
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

QStringList TCupomController::LinhasFechamento(int idAbertura)
{
    QStringList l;
    QStandardItemModel dados;
    if (!CabecalhoCaixa(l, idAbertura, QStringLiteral("FECHAMENTO DE CAIXA"), dados)) return {};
    const TLeitor a(dados);
    l << QStringLiteral("Fundo de Troco: R$ ") + a.Dinheiro(0, QStringLiteral("TROCO")).ParaTextoBR();
    l << QStringLiteral("Receitas:       R$ ") + a.Dinheiro(0, QStringLiteral("RECEITAS")).ParaTextoBR();
    l << QStringLiteral("Despesas:       R$ ") + a.Dinheiro(0, QStringLiteral("DESPESAS")).ParaTextoBR();
    l << QStringLiteral("<n>Em Caixa:       R$ ") + a.Dinheiro(0, QStringLiteral("EM_CAIXA")).ParaTextoBR() +
             QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    // The amounts above are read from the shift's own row, whereas this block gets its figures
    // from a separate TotaisCaixa call for the same shift.
    BlocoDinheiro(l, TotaisCaixa(idAbertura));
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

QStringList TCupomController::LinhasDespesa(int idDespesa)
{
    if (idDespesa <= 0) return {};
    std::shared_ptr<IDespesa> d;
    // The expense comes back through the second argument, so both a pointer left null and an
    // object without a positive id are treated as not found.
    NovoDespesaModel()->find(idDespesa, d);
    if (!d || d->GetID() <= 0) return {};
    return Comprovante(QStringLiteral("DESPESA"), QStringLiteral("Pagamos"), d->GetDATA(), d->GetHORA(), d->GetVALOR(),
                       d->GetDESCR());
}

QStringList TCupomController::LinhasPizza(const QString& texto)
{
    // Blank text gives no slip at all, which is why this test comes before the title is added.
    if (Tools->TextoVazio(texto)) return {};
    QStringList l;
    Titulo(l, QStringLiteral("PIZZA"));
    const QDateTime a = Agora();
    DataHora(l, a.date(), a.time());
    l << QStringLiteral("Caixa (PDV %1)").arg(Config->GetTerminal());
    l << QStringLiteral("</linha_dupla>");
    Mensagem(l, texto);
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("</pular_linhas>");
    return l;
}

// Lists the selected items of a table for checking before payment. The model is only read and may
// be null; null or no rows gives an empty list.
QStringList TCupomController::LinhasMesa(int mesa, const QStandardItemModel* itens)
{
    if (!itens || itens->rowCount() == 0) return {};
    QStringList l;
    // The table number is padded with zeros to two digits: 7 becomes "MESA 07", 12 stays "MESA
    // 12", and a longer number is kept whole.
    Titulo(l, QStringLiteral("MESA %1").arg(mesa, 2, 10, QLatin1Char('0')));
    const QDateTime a = Agora();
    DataHora(l, a.date(), a.time());
    l << QStringLiteral("Caixa (PDV %1)").arg(Config->GetTerminal());
    l << QStringLiteral("</linha_dupla>");
    const TLeitor it(*itens);
    Currency total;
    for (int i = 0; i < it.Linhas(); ++i) {
        // Unselected rows are left out of both the listing and the total. If rows exist but none
        // is marked, the slip still comes out, with a total of zero.
        if (it.Texto(i, QStringLiteral("SEL")) != QLatin1String("X")) continue;
        l << it.Texto(i, QStringLiteral("CODIGO")) + QStringLiteral(" - ") + it.Texto(i, QStringLiteral("DESCR"));
        l << QStringLiteral("%1 x %2 = %3")
                 .arg(it.Dinheiro(i, QStringLiteral("QTD")).ParaTextoBR(4),
                      it.Dinheiro(i, QStringLiteral("VALOR")).ParaTextoBR(),
                      it.Dinheiro(i, QStringLiteral("TOTAL")).ParaTextoBR());
        l << QStringLiteral("</linha_simples>");
        total += it.Dinheiro(i, QStringLiteral("TOTAL"));
    }
    l << QStringLiteral("<n>TOTAL: R$ ") + total.ParaTextoBR() + QStringLiteral("</n>");
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("</ce>CONFERENCIA - NAO E DOCUMENTO FISCAL</ae>")
      << QStringLiteral("</pular_linhas>");
    return l;
}

// Produces two slips from one method: the full extract lists every section of movements before the
// totals, while the summary goes straight from the header to the totals.
QStringList TCupomController::LinhasExtrato(int idAbertura, bool resumo)
{
    QStringList l;
    QStandardItemModel dados;
    if (!CabecalhoCaixa(l, idAbertura, resumo ? QStringLiteral("RESUMO DE CAIXA") : QStringLiteral("EXTRATO DE CAIXA"),
                        dados))
        return {};
    auto movimento = NovoCaixaMovimentoModel();
    if (!resumo) {
        const TListaCombo formas = TQuorDB().CarregaComboBoxFormaPagamentoFiltro();
        // The loop starts at 1, so the first entry of the filter list is not queried as a form of
        // payment, and a list with a single entry yields no receipt sections.
        for (int f = 1; f < formas.Itens.size(); ++f) {
            const TItemLista& forma = formas.Itens.at(f);
            QStandardItemModel receitas;
            movimento->receitas(receitas, idAbertura, forma.Objeto);
            const Currency soma = SomaValor(receitas);
            // A form whose receipts do not add up to more than zero is skipped whole, title and
            // rows included, so the extract shows only forms that brought money in.
            if (soma <= Currency()) continue;
            const TLeitor r(receitas);
            l << QStringLiteral("<n>RECEITAS - ") + forma.Texto + QStringLiteral("</n>");
            for (int i = 0; i < r.Linhas(); ++i) {
                l << Data(r.Valor(i, QStringLiteral("DATA")).toDate()) + QLatin1Char(' ') +
                         Hora(r.Valor(i, QStringLiteral("HORA")).toTime()) + QStringLiteral(" - R$ ") +
                         r.Dinheiro(i, QStringLiteral("VALOR")).ParaTextoBR();
                const QString descr = r.Texto(i, QStringLiteral("DESCR"));
                if (!Tools->TextoVazio(descr)) l << QStringLiteral("  ") + descr;
            }
            l << QStringLiteral("Total ") + forma.Texto + QStringLiteral(": R$ ") + soma.ParaTextoBR()
              << QStringLiteral("</linha_simples>");
        }
        // One model serves the three queries in turn, so each section must be written before the
        // next query refills it; moving the queries together would print the last result under all
        // three titles.
        QStandardItemModel mov;
        movimento->estornos(mov, idAbertura, 0);
        SecaoMovimento(l, mov, QStringLiteral("ESTORNOS"));
        movimento->despesas(mov, idAbertura);
        SecaoMovimento(l, mov, QStringLiteral("DESPESAS"));
        movimento->sangrias(mov, idAbertura);
        SecaoMovimento(l, mov, QStringLiteral("SANGRIAS"));
    }
    // The totals are read once and used both for the list below and for BlocoDinheiro, so the
    // balance and the drawer amount on one slip come from the same reading.
    const TTotaisCaixa t = TotaisCaixa(idAbertura);
    l << QStringLiteral("<n>") << QStringLiteral("Receitas: R$ ") + t.Receitas.ParaTextoBR()
      << QStringLiteral("Estornos: R$ ") + t.Estornos.ParaTextoBR()
      << QStringLiteral("Despesas: R$ ") + t.Despesas.ParaTextoBR()
      << QStringLiteral("Sangrias: R$ ") + t.Sangrias.ParaTextoBR()
      << QStringLiteral("Troco:    R$ ") + t.Troco.ParaTextoBR()
      << QStringLiteral("Saldo:    R$ ") + t.Saldo().ParaTextoBR()
      << QStringLiteral("Em Caixa: R$ ") + t.EmCaixa().ParaTextoBR() << QStringLiteral("</n>")
      << QStringLiteral("</linha_simples>");
    BlocoDinheiro(l, t);
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

QStringList TCupomController::LinhasSangria(int idSangria)
{
    if (idSangria <= 0) return {};
    // Here the record is the return value, unlike the expense lookup, but the same two checks
    // apply before its fields are passed to the shared Comprovante.
    auto s = NovoSangriaModel()->find(idSangria);
    if (!s || s->GetID() <= 0) return {};
    return Comprovante(QStringLiteral("SANGRIA"), QStringLiteral("Retiramos"), s->GetDATA(), s->GetHORA(), s->GetVALOR(),
                       s->GetDESCR());
}

void TCupomController::ImprimeExtrato(int idAbertura, bool resumo)
{
    // This and the methods below differ only in the Linhas method they call; going through Imprime
    // means an unknown id prints nothing.
    Imprime(LinhasExtrato(idAbertura, resumo));
}

void TCupomController::ImprimeSangria(int idSangria)
{
    Imprime(LinhasSangria(idSangria));
}

void TCupomController::ImprimeAbertura(int idAbertura)
{
    Imprime(LinhasAbertura(idAbertura));
}

void TCupomController::ImprimeFechamento(int idAbertura)
{
    Imprime(LinhasFechamento(idAbertura));
}

void TCupomController::ImprimeDespesa(int idDespesa)
{
    Imprime(LinhasDespesa(idDespesa));
}

void TCupomController::ImprimePizza(const QString& texto)
{
    Imprime(LinhasPizza(texto));
}

void TCupomController::ImprimeMesa(int mesa, const QStandardItemModel* itens)
{
    Imprime(LinhasMesa(mesa, itens));
}

std::shared_ptr<ICupomController> NovoCupomController()
{
    // Callers receive the controller through its interface, so they do not depend on the concrete
    // class named here.
    return NovaInstancia<ICupomController, TCupomController>();
}
