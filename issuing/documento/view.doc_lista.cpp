#include "issuing/documento/view.doc_lista.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace DocLista {

QGroupBox* MontaPeriodo(QWidget* tela, const std::function<void(int passo)>& passo, TBotao*& anterior,
                        QDateEdit*& inicio, QDateEdit*& fim, TBotao*& proximo)
{
    auto* grupo = new QGroupBox(QStringLiteral("Período"), tela);
    grupo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto* arranjo = new QHBoxLayout(grupo);
    anterior = VendasTela::Botao(grupo, QStringLiteral("btnPeriodoAnterior"), QStringLiteral("<"),
                                 QStringLiteral("Mês anterior"), [passo] { passo(-1); });
    inicio = new QDateEdit(grupo);
    inicio->setObjectName(QStringLiteral("dtpInicio"));
    fim = new QDateEdit(grupo);
    fim->setObjectName(QStringLiteral("dtpFim"));
    proximo = VendasTela::Botao(grupo, QStringLiteral("btnPeriodoProximo"), QStringLiteral(">"),
                                QStringLiteral("Mês seguinte"), [passo] { passo(1); });
    for (TBotao* b : {anterior, proximo}) b->setFixedWidth(36);
    arranjo->addWidget(anterior);
    for (QDateEdit* d : {inicio, fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        arranjo->addWidget(d);
    }
    arranjo->addWidget(proximo);
    return grupo;
}

void DefinePeriodo(QDateEdit* inicio, QDateEdit* fim, const QDate& dia)
{
    inicio->setDate(Tools->PrimeiroDiaMes(dia));
    fim->setDate(Tools->UltimoDiaMes(dia).date());
}

void AndaPeriodo(QDateEdit* inicio, QDateEdit* fim, int passo, bool& pronto, const std::function<void()>& recarrega)
{
    const QDate mes = Tools->PrimeiroDiaMes(inicio->date()).addMonths(passo);
    pronto = false;
    try {
        DefinePeriodo(inicio, fim, mes);
    } catch (...) {
        pronto = true;
        throw;
    }
    pronto = true;
    recarrega();
}

void LimpaStatus(QLabel* status, const QColor& padrao)
{
    QPalette p = status->palette();
    status->setText(QStringLiteral("Status:"));
    status->setToolTip(QString());
    p.setColor(QPalette::WindowText, padrao);
    status->setPalette(p);
}

void MostraStatus(QLabel* status, const QString& texto, const QString& motivo, const QColor& cor)
{
    QPalette p = status->palette();
    QString s = QStringLiteral("Status: ") + texto;
    if (!motivo.isEmpty()) s += QStringLiteral(" - ") + motivo;
    status->setText(s);
    status->setToolTip(motivo);
    p.setColor(QPalette::WindowText, cor);
    status->setPalette(p);
}

QString TituloAviso(const QString& classe, const char* tratador)
{
    return QStringLiteral("%1 - %2").arg(classe, QString::fromLatin1(tratador));
}

bool Exige(bool condicao, const QString& classe, const char* tratador, const QString& aviso)
{
    if (condicao) return true;
    Tools->Aviso(TituloAviso(classe, tratador), aviso);
    return false;
}

} // namespace DocLista
