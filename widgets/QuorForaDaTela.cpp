#include "widgets/QuorForaDaTela.h"
#include "data/QuorProgresso.h"
#include "data/QuorSemDialogos.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Os trabalhos soltos de RodaForaDaTela ainda rodando. Nunca é destruído: um
// trabalho que termina já com o programa saindo ainda o encontra.
struct TTrabalhosSoltos {
    std::mutex Trava;
    std::condition_variable Mudou;
    int Rodando = 0;
};

TTrabalhosSoltos& TrabalhosSoltos()
{
    static auto* soltos = new TTrabalhosSoltos;
    return *soltos;
}

// Na destruição da aplicação, antes dos objetos globais que o trabalho usa
// (a configuração, o cliente do serviço, as bibliotecas de rede): o fim do
// programa espera o trabalho que a janela deixou rodando (a procura de versão
// nova de uma janela fechada logo), em vez de ir soltando o que ele ainda lê.
void EsperaTrabalhosNoFim()
{
    EsperaTrabalhosForaDaTela(PrazoTrabalhosNoFimMs);
}

} // namespace

void RodaForaDaTela(QObject* contexto, std::function<void()> trabalho, std::function<void()> fim)
{
    static std::once_flag registrada;
    std::call_once(registrada, [] { qAddPostRoutine(EsperaTrabalhosNoFim); });
    {
        const std::lock_guard<std::mutex> trava(TrabalhosSoltos().Trava);
        ++TrabalhosSoltos().Rodando;
    }
    QThread* t = QThread::create([trabalho = std::move(trabalho)] {
        {
            // Um aviso do trabalho abre na janela, que segue atendendo.
            const TDialogosNaThreadDaJanela naJanela;
            try {
                trabalho();
            } catch (...) {
                // quem chama põe o resultado no que o trabalho devolve
            }
        }
        TTrabalhosSoltos& soltos = TrabalhosSoltos();
        const std::lock_guard<std::mutex> trava(soltos.Trava);
        --soltos.Rodando;
        soltos.Mudou.notify_all();
    });
    t->setObjectName(QStringLiteral("ForaDaTela"));
    QObject::connect(t, &QThread::finished, contexto, [fim = std::move(fim)] {
        if (fim) fim();
    });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

bool EsperaTrabalhosForaDaTela(int prazoMs)
{
    TTrabalhosSoltos& soltos = TrabalhosSoltos();
    std::unique_lock<std::mutex> trava(soltos.Trava);
    return soltos.Mudou.wait_for(trava, std::chrono::milliseconds(std::max(prazoMs, 0)),
                                 [&soltos] { return soltos.Rodando == 0; });
}

void EsperaForaDaTela(QWidget* dono, const QString& texto, std::function<void()> trabalho)
{
    auto erro = std::make_shared<std::exception_ptr>();
    // Os diálogos do trabalho abrem na janela só quando ela atende (a espera
    // na thread dela); numa outra thread, quem espera não atende: ficam como
    // os dela.
    const bool naJanela = QCoreApplication::instance() &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_ptr<QThread> t(QThread::create([erro, naJanela, trabalho = std::move(trabalho)] {
        std::optional<TDialogosNaThreadDaJanela> dialogos;
        if (naJanela) dialogos.emplace();
        try {
            trabalho();
        } catch (...) {
            *erro = std::current_exception();
        }
    }));
    t->setObjectName(QStringLiteral("EsperaForaDaTela"));
    QEventLoop laco;
    bool terminou = false;
    QObject::connect(t.get(), &QThread::finished, &laco, [&laco, &terminou] {
        terminou = true;
        laco.quit();
    });
    // A caixa de espera: modal, sem botão (nem o Esc a fecha); some quando o
    // trabalho termina.
    QWidget caixa(dono ? dono->window() : nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    caixa.setObjectName(QStringLiteral("CaixaEspera"));
    caixa.setWindowTitle(QStringLiteral("Aguarde"));
    caixa.setWindowModality(Qt::ApplicationModal);
    auto* v = new QVBoxLayout(&caixa);
    auto* rotulo = new QLabel(texto, &caixa);
    rotulo->setObjectName(QStringLiteral("LabelEspera"));
    v->addWidget(rotulo);
    auto* barra = new QProgressBar(&caixa);
    barra->setRange(0, 0);
    barra->setTextVisible(false);
    v->addWidget(barra);
    t->start();
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        caixa.show();
        if (!terminou) laco.exec();
        caixa.hide();
    }
    t->wait();
    if (*erro) std::rethrow_exception(*erro);
}

void RegistraEsperaForaDaJanela(QWidget* janela, QWidget* painelDeEspera)
{
    DefineEsperaForaDaJanela([janela = QPointer<QWidget>(janela), painel = QPointer<QWidget>(painelDeEspera)](
                                 const QString& texto, const std::function<void()>& trabalho) {
        // Uma espera à vista de cada vez: o painel "Carregando" da janela sai
        // enquanto a caixa diz o que se espera, e volta quando ela some.
        struct VoltaPainel {
            QPointer<QWidget> painel;
            bool estava = false;
            ~VoltaPainel()
            {
                if (painel && estava) painel->show();
            }
        } volta{painel, painel && painel->isVisible()};
        if (volta.estava) painel->hide();
        QWidget* dono = QApplication::activeWindow();
        EsperaForaDaTela(dono ? dono : janela.data(), texto, trabalho);
    });
}
