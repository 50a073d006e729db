/*
 * Builds the screen that lists the XML deliveries made to the accountants in a range of dates and
 * lets a delivery record be deleted. Iniciar sets the dates and makes the first load, and from
 * then on a change of date, or a deletion, goes through CarregaDados, which refills BufDados and
 * looks for the row that was selected. The grid paints through a delegate that asks the screen for
 * the text colour of each row, so BufDados is shared by loading, painting and deleting, with its
 * columns found by field name. FIniciado holds back loads while the dates are being set, and
 * FCarregado tells a received ID from a selected one.
 */
#include "issuing/nfe/view.nf_relatorio_envio_xml.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "data/QuorPermissoes.h"
#include "widgets/libBotao.h"
#include "issuing/nfe/model.nf_contabilidade.h"
#include "widgets/view.vendas_comum.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;

namespace {

const QString TituloExcluir = QStringLiteral("Relatório de envio de XMLs");
const QColor CorComDocumentos{0x00, 0x80, 0x00};
const QColor CorSemDocumentos{0x80, 0x80, 0x80};

// Largura 0: a do Destino, que fica com o que sobra da grade.
QList<TColunaGrade> Colunas()
{
    // The fixed widths add up to 570. AjustaColunas takes 593 off the grid width to size Destino,
    // so a change to a width here must be matched there.
    return {
        {QStringLiteral("PERIODO"), QStringLiteral("Competência"), {}, 100, true},
        {QStringLiteral("MODELO_DESCR"), QStringLiteral("Modelo"), {}, 80, true},
        {QStringLiteral("DATA_HORA"), QStringLiteral("Enviado em"), {}, 130, true},
        {QStringLiteral("QTD"), QStringLiteral("Documentos"), {}, 90, true},
        {QStringLiteral("MEIO_DESCR"), QStringLiteral("Meio"), {}, 80, true},
        {QStringLiteral("DESTINO"), QStringLiteral("Destino"), {}, 0, false},
        {QStringLiteral("ORIGEM"), QStringLiteral("Origem"), {}, 90, true},
    };
}

// Used by the grid and by the delete question, so both show the month alike: 1 March 2024 gives
// "03/2024". An invalid date gives an empty text.
QString Competencia(const QVariant& v)
{
    return v.toDate().toString(QStringLiteral("MM/yyyy"));
}

QString Momento(const QVariant& v)
{
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Competência "mm/aaaa", envio "dd/mm/aaaa hh:mm", alinhamento da coluna e a
// cor da linha pela tela.
class TDelegadoEnvios : public QStyledItemDelegate {
public:
    TDelegadoEnvios(TNFRelatorioEnvioXmlView* tela, QObject* dono) : QStyledItemDelegate(dono), m_tela(tela) {}

protected:
    // The base call comes first because it fills the option from the model; the text, alignment
    // and colours set afterwards replace what it put there. The field name is expected in the
    // header's UserRole, so the column order can change without touching this method.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const QString campo = indice.model()->headerData(indice.column(), Qt::Horizontal, Qt::UserRole).toString();
        const QVariant valor = indice.data(Qt::EditRole);
        if (campo == QLatin1String("PERIODO")) opcao->text = Competencia(valor);
        else if (campo == QLatin1String("DATA_HORA")) opcao->text = Momento(valor);
        opcao->displayAlignment =
            (campo == QLatin1String("DESTINO") ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
        TPadraoView::PintaLinhaGrid(*opcao, opcao->palette.color(QPalette::Base), m_tela->CorTextoLinha(indice.row()));
    }

private:
    // Not owned: the delegate belongs to the grid and only asks the screen for colours.
    TNFRelatorioEnvioXmlView* m_tela;
};

} // namespace

TNFRelatorioEnvioXmlView::TNFRelatorioEnvioXmlView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("NFRelatorioEnvioXmlView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Relatório de envio de XMLs à contabilidade:"));
    topo->addWidget(LabelTitulo, 1);
    btnFecha = Botao(this, QStringLiteral("btnFecha"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                     [this] { btnFechaClick(); });
    topo->addWidget(btnFecha);
    arranjo->addLayout(topo);

    auto* filtros = new QHBoxLayout();
    auto* periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* aPeriodo = new QHBoxLayout(periodo);
    dtpInicio = new QDateEdit(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        aPeriodo->addWidget(d);
        // setDate fires this signal too, so without the flag Iniciar would load the list while
        // only one of the two dates was set.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (FIniciado) CarregaDados();
        });
    }
    filtros->addWidget(periodo);
    filtros->addStretch(1);
    arranjo->addLayout(filtros);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    // A view does not take ownership of its delegate, hence the grid as its parent.
    DBGridDados->setItemDelegate(new TDelegadoEnvios(this, DBGridDados));
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelRegistros = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelRegistros->setObjectName(QStringLiteral("LabelRegistros"));
    rodape->addWidget(LabelRegistros, 1);
    btnExcluir = Botao(this, QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), QString(),
                       [this] { btnExcluirClick(); });
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnExcluir->setEnabled(false);
    rodape->addWidget(btnExcluir);
    arranjo->addLayout(rodape);
}

TNFRelatorioEnvioXmlView::~TNFRelatorioEnvioXmlView() = default;

void TNFRelatorioEnvioXmlView::Iniciar()
{
    // De o primeiro dia de onze meses atrás até o fim do mês corrente.
    const QDate hoje = QDate::currentDate();
    // Switched off so that the two setDate calls do not load by themselves; the single load comes
    // at the end. On 15 May 2024 the period becomes 1 June 2023 to 31 May 2024, twelve whole
    // months.
    FIniciado = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje.addMonths(-11)));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    FIniciado = true;
    CarregaDados();
}

void TNFRelatorioEnvioXmlView::CarregaDados()
{
    // Antes da primeira carga vale o ID recebido da troca de tela.
    if (FCarregado) FID = IDSelecionado();
    // Set before the refill and never cleared, so each later load takes the ID from the grid
    // instead of from SetID.
    FCarregado = true;
    {
        // The block ends the life of this object once the rows and columns are in place, before a
        // row is selected.
        TPinturaSuspensa pintura(DBGridDados);
        NovoNFContabilidadeModel()->get(*BufDados, dtpInicio->date(), dtpFim->date());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
    }
    const int linhas = BufDados->rowCount();
    const int linha = LinhaDoID(BufDados, FID);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    LabelRegistros->setText(QStringLiteral("%1 envio(s) no período").arg(linhas));
    btnExcluir->setEnabled(linhas > 0);
    AjustaColunas();
}

// The delegate calls this for each cell it paints, so it should stay cheap and free of side
// effects.
QColor TNFRelatorioEnvioXmlView::CorTextoLinha(int linha) const
{
    return Celula(BufDados, linha, QStringLiteral("POSSUI")).toBool() ? CorComDocumentos : CorSemDocumentos;
}

int TNFRelatorioEnvioXmlView::IDSelecionado() const
{
    const int l = LinhaAtual(DBGridDados);
    return l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

// The record is deleted only after the user confirms and PodeSuporte agrees; a refusal at either
// point leaves the list as it was.
void TNFRelatorioEnvioXmlView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    // The ID and the month are read before the dialogs open, so the record named in the question
    // is the one deleted.
    const int id = Inteiro(BufDados, l, QStringLiteral("ID"));
    const QString competencia = Competencia(Celula(BufDados, l, QStringLiteral("PERIODO")));
    if (!SuporteLiberado())
        Tools->Aviso(TituloExcluir,
                     QStringList{QStringLiteral("Somente o Suporte pode excluir o registro de um envio."), QString(),
                                 QStringLiteral("A linha é a memória de que aquele mês já foi entregue: apagá-la faz o envio"),
                                 QStringLiteral("automático refazer o pacote inteiro na próxima abertura do sistema.")}
                         .join(QStringLiteral("\r\n")));
    const QString pergunta =
        QStringList{QStringLiteral("Excluir o registro do envio de %1 (%2), feito em %3?")
                        .arg(competencia, Texto(BufDados, l, QStringLiteral("MODELO_DESCR")).trimmed(),
                             Momento(Celula(BufDados, l, QStringLiteral("DATA_HORA")))),
                    QString(), QStringLiteral("Os XMLs que já foram para a contabilidade NÃO são desfeitos."),
                    QStringLiteral("O sistema é que volta a considerar esse mês como não enviado — e o envio"),
                    QStringLiteral("automático vai refazê-lo na próxima abertura.")}
            .join(QStringLiteral("\r\n"));
    if (!Tools->Confirma(TituloExcluir, pergunta)) return;
    if (!PodeSuporte(QStringLiteral("excluir o registro do envio de ") + competencia)) return;
    NovoNFContabilidadeModel()->excluir(id);
    // The grid still holds the old rows here, so CarregaDados stores the deleted ID, does not find
    // it after the refill and falls back to the first row.
    CarregaDados();
}

void TNFRelatorioEnvioXmlView::btnFechaClick()
{
    if (INavegacao* nav = Navegacao()) nav->AbreTela(TTelaId::Inicio);
}

void TNFRelatorioEnvioXmlView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

void TNFRelatorioEnvioXmlView::AjustaColunas()
{
    // Destino takes what the other columns leave, but not less than 200: a grid 793 wide gives
    // 200, one 1000 wide gives 407, and a narrower one keeps 200.
    const int largura = DBGridDados->width();
    AjustaLarguras(DBGridDados, Colunas(), largura >= 793 ? largura - 593 : 200);
}
