#include "widgets/QuorJanelaTela.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace {

// Textos do Qt que o arquivo pt_BR do pacote não traz (a coluna "Tipo" do
// diálogo de arquivos: "Folder", "%1 File"...).
class TTraducoesQtFaltantes final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* texto, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0 && qstrcmp(contexto, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> textos{
            {"Folder", QStringLiteral("Pasta")},       {"File", QStringLiteral("Arquivo")},
            {"%1 File", QStringLiteral("Arquivo %1")}, {"Drive", QStringLiteral("Unidade")},
            {"Shortcut", QStringLiteral("Atalho")},    {"Alias", QStringLiteral("Atalho")},
            {"Unknown", QStringLiteral("Desconhecido")},
        };
        return textos.value(QByteArray(texto));
    }
};

} // namespace

bool InstalaTraducoesQt()
{
    static bool instaladas = false;
    if (instaladas) return true;
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Nomes de dias e meses dos controles do Qt (calendário) em português.
    QLocale::setDefault(brasil);
    // O arquivo vem dentro do programa: nenhuma pasta de fora é lida.
    auto* base = new QTranslator(app);
    if (!base->load(QStringLiteral(":/traducoes/qtbase_pt_BR.qm"))) {
        delete base;
        return false;
    }
    QCoreApplication::installTranslator(base);
    // Instalado depois: é consultado antes do arquivo do pacote.
    QCoreApplication::installTranslator(new TTraducoesQtFaltantes(app));
    instaladas = true;
    return true;
}

QRect GeometriaNaTela(const QRect& livre, const QSize& moldura)
{
    const QSize projeto(1000, 670);
    if (!livre.isValid()) return QRect(QPoint(0, 0), projeto);
    const int largura = std::max(1, std::min(projeto.width(), livre.width() - moldura.width()));
    const int altura = std::max(1, std::min(projeto.height(), livre.height() - moldura.height()));
    // A janela inteira (com a moldura) centrada na área livre; a moldura tem
    // as bordas dos lados e de baixo iguais e o resto em cima (barra de título).
    QRect inteira(0, 0, largura + moldura.width(), altura + moldura.height());
    inteira.moveCenter(livre.center());
    if (inteira.right() > livre.right()) inteira.moveRight(livre.right());
    if (inteira.bottom() > livre.bottom()) inteira.moveBottom(livre.bottom());
    inteira.moveLeft(std::max(inteira.left(), livre.left()));
    inteira.moveTop(std::max(inteira.top(), livre.top()));
    const int borda = moldura.width() / 2;
    QRect r(inteira.left() + borda, inteira.top() + moldura.height() - borda, largura, altura);
    return r;
}

bool MaximizaNaTela(const QRect& livre)
{
    return livre.isValid() && (livre.width() < 1280 || livre.height() < 800);
}

void AjustaJanelaNaTela(QWidget* janela)
{
    if (!janela) return;
    QScreen* tela = janela->screen();
    if (!tela) tela = QGuiApplication::primaryScreen();
    const QRect livre = tela ? tela->availableGeometry() : QRect();
    // Moldura da janela; antes de ela aparecer, nenhuma.
    const QSize moldura = janela->isVisible() ? janela->frameGeometry().size() - janela->geometry().size() : QSize();
    const QRect r = GeometriaNaTela(livre, moldura.isValid() ? moldura : QSize(0, 0));
    janela->setMinimumSize(r.size());
    janela->setGeometry(r);
    // Numa tela pequena a janela já aberta ocupa a tela toda: no tamanho de
    // projeto ela deixaria só uma faixa inútil em volta, e as telas mais
    // largas (o fechamento da venda) rolariam para os lados.
    if (janela->isVisible() && MaximizaNaTela(livre)) {
        janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
        return;
    }
    if (janela->isVisible() && livre.isValid() && !livre.contains(janela->frameGeometry())) {
        const QRect f = janela->frameGeometry();
        janela->move(std::max(livre.left(), std::min(f.left(), livre.right() - f.width() + 1)),
                     std::max(livre.top(), std::min(f.top(), livre.bottom() - f.height() + 1)));
    }
}
