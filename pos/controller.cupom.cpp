#include "pos/controller.cupom.h"

#include "app/QuorCore.h"
#include "fiscal/bridge/QuorDoxTermica.h"
#include "masterdata/model.cliente.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.pos_comum.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"

#include <QDateTime>
#include <QStandardItemModel>

using PosComum::FormataValor;

namespace {

QDateTime MomentoFixo;

QDateTime Agora()
{
    return MomentoFixo.isValid() ? MomentoFixo : QDateTime::currentDateTime();
}

QString Data(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Hora(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

void Mensagem(QStringList& l, const QString& texto)
{
    if (Tools->TextoVazio(texto)) return;
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l << t.split(QLatin1Char('\n'));
}

void ImpressoEm(QStringList& l)
{
    const QDateTime a = Agora();
    l << QStringLiteral("Impresso em: ") + Data(a.date()) + QLatin1Char(' ') + Hora(a.time());
}

// Leitura de uma célula do conjunto em memória pelo nome do campo.
class TLeitor {
public:
    explicit TLeitor(const QStandardItemModel& d) : m_d(d)
    {
        for (int c = 0; c < d.columnCount(); ++c) m_colunas.insert(d.headerData(c, Qt::Horizontal).toString(), c);
    }
    int Linhas() const { return m_d.rowCount(); }
    QVariant Valor(int linha, const QString& campo) const
    {
        const int c = m_colunas.value(campo, -1);
        if (c < 0 || !m_d.item(linha, c)) return {};
        return m_d.item(linha, c)->data(Qt::EditRole);
    }
    QString Texto(int linha, const QString& campo) const { return Valor(linha, campo).toString(); }
    Currency Dinheiro(int linha, const QString& campo) const
    {
        return Currency::DeTexto(Texto(linha, campo)).value_or(Currency());
    }

private:
    const QStandardItemModel& m_d;
    QHash<QString, int> m_colunas;
};

} // namespace

void DefineMomentoCupom(const QDateTime& momento)
{
    MomentoFixo = momento;
}

QStringList TCupomController::LinhasVenda(int idVenda)
{
    if (idVenda <= 0) return {};
    std::shared_ptr<ICliente> cliente;
    Currency valor, pago;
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
    const TLeitor it(itens), pg(pagamentos), pc(parcelas);

    Currency troco;
    for (int i = 0; i < pg.Linhas(); ++i) troco += pg.Dinheiro(i, QStringLiteral("TROCO"));
    QStringList vendedores;
    for (int i = 0; i < it.Linhas(); ++i) {
        const QString v = it.Texto(i, QStringLiteral("VENDEDOR"));
        if (!v.trimmed().isEmpty() && !vendedores.contains(v)) vendedores << v;
    }

    QStringList l;
    Mensagem(l, Config->GetCupomMsgInicio());
    ImpressoEm(l);
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("Cliente no. ") + QString::number(cliente->GetID());
    l << QStringLiteral("Cliente: ") + cliente->GetRAZAO();
    if (Config->GetCupomImprimeEndereco() && cliente->GetID() > 1) {
        auto c = NovoClienteModel()->find(cliente->GetID());
        if (c) {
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
        l << FormataValor(it.Dinheiro(i, QStringLiteral("VALOR"))) + QStringLiteral(" Vun x ") +
                 FormataValor(it.Dinheiro(i, QStringLiteral("QTD")), 4) + QStringLiteral(" Qtd - Desc ") +
                 FormataValor(it.Dinheiro(i, QStringLiteral("DESCONTO")));
        l << QStringLiteral("Total Item: R$ ") + FormataValor(it.Dinheiro(i, QStringLiteral("TOTAL")));
        if (i < it.Linhas() - 1) l << QStringLiteral("--");
    }
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Total dos Itens: R$ ") + FormataValor(valor);
    l << QStringLiteral("Total Pago:      R$ ") + FormataValor(pago);
    l << QStringLiteral("Restante:        R$ ") + FormataValor(valor - pago);
    if (troco > Currency()) l << QStringLiteral("Troco:           R$ ") + FormataValor(troco);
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
            l << QStringLiteral("Valor: ") + FormataValor(v) + QStringLiteral(" + Juros: ") + FormataValor(j);
            if (m > Currency()) l << QStringLiteral("Multa: ") + FormataValor(m);
            l << QStringLiteral("Total: R$ ") + FormataValor(v + m + j);
            if (t > Currency()) l << QStringLiteral("Troco: R$ ") + FormataValor(t);
            if (!pg.Texto(i, QStringLiteral("DESCR")).trimmed().isEmpty())
                l << QStringLiteral("Descr: ") + pg.Texto(i, QStringLiteral("DESCR"));
            if (!pg.Texto(i, QStringLiteral("BANDEIRA")).trimmed().isEmpty())
                l << QStringLiteral("Bandeira: ") + pg.Texto(i, QStringLiteral("BANDEIRA"));
            if (i < pg.Linhas() - 1) l << QStringLiteral("--");
        }
    }
    const bool temParcelas = pc.Linhas() > 0;
    if (temParcelas) {
        l << QStringLiteral("</linha_simples>") << QStringLiteral("<e><n>PARCELAS</n></e>") << QStringLiteral("</pular_linhas>");
        for (int i = 0; i < pc.Linhas(); ++i) {
            l << QStringLiteral("Parcela: ") + pc.Texto(i, QStringLiteral("DESCR"));
            l << QStringLiteral("Data: ") + Data(pc.Valor(i, QStringLiteral("DATA")).toDate()) + QStringLiteral(" - Venc: ") +
                     Data(pc.Valor(i, QStringLiteral("VENCIMENTO")).toDate());
            l << QStringLiteral("Valor: R$ ") + FormataValor(pc.Dinheiro(i, QStringLiteral("VALOR")));
            l << QStringLiteral("Pago: R$ ") + FormataValor(pc.Dinheiro(i, QStringLiteral("PAGO"))) +
                     QStringLiteral(" - Rest: R$ ") + FormataValor(pc.Dinheiro(i, QStringLiteral("RESTANTE")));
            if (i < pc.Linhas() - 1) l << QStringLiteral("--");
        }
    }
    l << QStringLiteral("</linha_simples>");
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
        if (p.SEL != QLatin1String("X")) continue;
        l << p.DESCR + QStringLiteral(" (Venc: ") + Data(p.VENCIMENTO) + QLatin1Char(')');
        l << QStringLiteral("  Venda no. %1 - R$ %2").arg(p.ID_VENDA).arg(FormataValor(p.TOTAL));
        soma += p.TOTAL;
    }
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Total das Parcelas: R$ ") + FormataValor(soma);
    l << QStringLiteral("Valor Recebido:     R$ ") + FormataValor(recebido);
    if (troco > Currency()) l << QStringLiteral("Troco:              R$ ") + FormataValor(troco);
    l << QStringLiteral("<n>Total Pago:         R$ ") + FormataValor(recebido - troco) + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    Mensagem(l, Config->GetCupomMsgFim());
    return l;
}

void TCupomController::ImprimeVenda(int idVenda)
{
    const QStringList l = LinhasVenda(idVenda);
    if (!l.isEmpty()) DoxTermica::ImprimeTermica(l);
}

void TCupomController::ImprimeRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco)
{
    DoxTermica::ImprimeTermica(LinhasRecebimento(parcelas, recebido, troco));
}

void TCupomController::ReimprimeUltimo()
{
    DoxTermica::ReimprimeUltimoCupom();
}

void TCupomController::AbreGaveta()
{
    DoxTermica::AbreGaveta();
}

std::shared_ptr<ICupomController> NovoCupomController()
{
    return NovaInstancia<ICupomController, TCupomController>();
}
