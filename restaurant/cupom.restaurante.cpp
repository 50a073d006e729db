#include "restaurant/cupom.restaurante.h"

#include "data/QuorCore.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "restaurant/restaurante.comum.h"
#include "data/QuorConfigPapel.h"

#include <QDateTime>
#include <QStandardItemModel>

using namespace RestauranteComum;

namespace CupomRestaurante {

namespace {

void Cabecalho(QStringList& l, const QString& titulo)
{
    // Configurações que a função lê (usuário e terminal); encobre o Config global.
    const TConfigPapeis<IConfigSessao> Config;
    const QDateTime agora = QDateTime::currentDateTime();
    l << QStringLiteral("<e></ce><n>") << titulo << QStringLiteral("</n></e></ae>");
    l << QStringLiteral("Data: ") + agora.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Hora: ") +
             agora.time().toString(QStringLiteral("HH:mm"));
    l << QStringLiteral("Caixa (PDV %1)").arg(Config->GetTerminal());
    l << QStringLiteral("</linha_dupla>");
}

} // namespace

QStringList LinhasMesa(int mesa, const QStandardItemModel* dados)
{
    if (!dados || dados->rowCount() == 0) return {};
    QStringList l;
    Cabecalho(l, QStringLiteral("MESA ") + DoisDigitos(mesa));
    Currency total;
    for (int i = 0; i < dados->rowCount(); ++i) {
        if (!Marcada(*dados, i)) continue;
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

QStringList LinhasPizza(const QString& texto)
{
    if (Tools->TextoVazio(texto)) return {};
    QStringList l;
    Cabecalho(l, QStringLiteral("PIZZA"));
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l << t.split(QLatin1Char('\n'));
    l << QStringLiteral("</linha_dupla>") << QStringLiteral("</pular_linhas>");
    return l;
}

void ImprimeMesa(int mesa, const QStandardItemModel* dados)
{
    const QStringList l = LinhasMesa(mesa, dados);
    if (!l.isEmpty()) NovoDoxTools()->ImprimeTermica(l);
}

void ImprimePizza(const QString& texto)
{
    const QStringList l = LinhasPizza(texto);
    if (!l.isEmpty()) NovoDoxTools()->ImprimeTermica(l);
}

} // namespace CupomRestaurante
