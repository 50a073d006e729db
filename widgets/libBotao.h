#pragma once
// TBotao: o botão do programa. Painel plano e colorido, desenhado por ele
// mesmo, com imagem opcional e legenda centralizada, cores próprias para
// normal, mouse em cima, pressionado, com foco e desabilitado, moldura de foco,
// ativação pelo teclado (Enter e Espaço) e proteção contra clique duplo:
// enquanto o tratador do clique roda o botão mostra o texto de espera e a
// ampulheta e ignora novos cliques, e ignora um clique que chegue antes de
// IntervaloClique milissegundos depois do fim do anterior.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

// Lista de imagens compartilhada pelos botões (como a lista de imagens de 24
// pixels da janela principal). Quando a lista é destruída os botões que a usam
// ficam sem imagem.
class TListaImagens : public QObject {
    Q_OBJECT
public:
    explicit TListaImagens(QObject* dono = nullptr) : QObject(dono) {}
    QList<QPixmap> Imagens;
    int Count() const { return int(Imagens.size()); }
};

// Lista de imagens de 24 pixels dos botões, registrada pela janela principal;
// nula enquanto ninguém registrou.
TListaImagens* ImagensBotoes24();
void DefineImagensBotoes24(TListaImagens* lista);

// Tratador das exceções que escapam de um tratador de evento (clique do mouse
// ou do teclado num botão, tecla ou foco ligado a um controle): o Qt não deixa
// exceções atravessarem o laço de eventos. A janela principal
// registra o tratador geral de erros inesperados; sem tratador registrado a
// mensagem vai para Tools->Erro.
void DefineTratadorExcecaoEvento(std::function<void(std::exception_ptr)> tratador);
void TrataExcecaoEvento(std::exception_ptr erro);

class TBotao : public QWidget {
    Q_OBJECT
public:
    explicit TBotao(QWidget* pai = nullptr);
    ~TBotao() override;

    // Tratador do clique (OnClick).
    std::function<void()> OnClick;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& texto);
    // Largura mínima para a legenda inteira, com a folga das bordas (chamar
    // de novo quando a legenda muda).
    void AjustaLarguraALegenda();

    QColor CorNormal() const { return m_corNormal; }
    void SetCorNormal(const QColor& cor);
    QColor CorHover() const { return m_corHover; }
    void SetCorHover(const QColor& cor) { m_corHover = cor; update(); }
    QColor CorClick() const { return m_corClick; }
    void SetCorClick(const QColor& cor) { m_corClick = cor; update(); }
    QColor CorFocus() const { return m_corFocus; }
    void SetCorFocus(const QColor& cor) { m_corFocus = cor; update(); }
    QColor CorBordaFoco() const { return m_corBordaFoco; }
    void SetCorBordaFoco(const QColor& cor) { m_corBordaFoco = cor; update(); }
    QColor CorDisabled() const { return m_corDisabled; }
    void SetCorDisabled(const QColor& cor) { m_corDisabled = cor; update(); }
    QColor FontCorNormal() const { return m_fontCorNormal; }
    void SetFontCorNormal(const QColor& cor) { m_fontCorNormal = cor; update(); }
    QColor FontCorHover() const { return m_fontCorHover; }
    void SetFontCorHover(const QColor& cor) { m_fontCorHover = cor; update(); }
    QColor FontCorClick() const { return m_fontCorClick; }
    void SetFontCorClick(const QColor& cor) { m_fontCorClick = cor; update(); }
    QColor FontCorFocus() const { return m_fontCorFocus; }
    void SetFontCorFocus(const QColor& cor) { m_fontCorFocus = cor; update(); }
    QColor FontCorDisabled() const { return m_fontCorDisabled; }
    void SetFontCorDisabled(const QColor& cor) { m_fontCorDisabled = cor; update(); }

    TListaImagens* Images() const { return m_images; }
    void SetImages(TListaImagens* lista);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int indice);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int pixels);

    int IntervaloClique() const { return m_intervaloClique; }
    void SetIntervaloClique(int ms) { m_intervaloClique = ms; }
    QString TextoAguarde() const { return m_textoAguarde; }
    void SetTextoAguarde(const QString& texto) { m_textoAguarde = texto; update(); }

    bool TabStop() const { return focusPolicy() != Qt::NoFocus && focusPolicy() != Qt::ClickFocus; }
    void SetTabStop(bool tabStop) { setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); }

    // Estado visível do botão, para quem precisa saber (e para os testes).
    bool Aguardando() const { return m_aguardando; }
    bool Hover() const { return m_hover; }
    // Fundo e cor da fonte que o desenho usaria agora.
    QColor CorFundoAtual() const;
    QColor CorFonteAtual() const;
    // Texto que o desenho mostraria agora (espera ou legenda).
    QString TextoAtual() const;
    // A imagem aparece no desenho.
    bool MostraImagem() const;

    // Relógio em milissegundos (monotônico; nunca 0). Os testes trocam.
    void SetRelogio(std::function<qint64()> relogio) { m_relogio = std::move(relogio); }

    // Clique: roda OnClick respeitando a espera e o intervalo. Uma exceção do
    // tratador sai daqui depois de o botão voltar ao normal.
    void Click();

    QSize sizeHint() const override { return QSize(120, 34); }
    // O menor tamanho em que a legenda ainda se lê: o arranjo não espreme o
    // botão abaixo dele (a tela rola em vez de sumir com o botão).
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void DefineCores(const QColor& fundo, const QColor& fonte);
    void RestauraCursor();
    void ClickSeguro();

    QString m_caption;
    QColor m_corNormal{0x19, 0x76, 0xD2};
    QColor m_corHover{0x42, 0xA5, 0xF5};
    QColor m_corClick{0x0D, 0x47, 0xA1};
    QColor m_corFocus{0x19, 0x76, 0xD2};
    QColor m_corBordaFoco{0x90, 0xCA, 0xF9};
    QColor m_corDisabled{0xC0, 0xC0, 0xC0};
    QColor m_fontCorNormal{0xFF, 0xFF, 0xFF};
    QColor m_fontCorHover{0xFF, 0xFF, 0xFF};
    QColor m_fontCorClick{0x00, 0x00, 0x80};
    QColor m_fontCorFocus{0xFF, 0xFF, 0xFF};
    QColor m_fontCorDisabled{0x80, 0x80, 0x80};
    QPointer<TListaImagens> m_images;
    int m_imageIndex = -1;
    int m_spacing = 4;
    int m_intervaloClique = 700;
    QString m_textoAguarde = QStringLiteral("Aguarde...");

    // Cor de fundo e de fonte "do controle" (o que o painel tem agora).
    QColor m_fundo;
    QColor m_fonte;
    bool m_hover = false;
    bool m_aguardando = false;
    bool m_pressionado = false;
    qint64 m_ultimoClique = 0;
    bool m_cursorTrocado = false;
    std::function<qint64()> m_relogio;
    class QTimer* m_ocioso = nullptr;
};
