#pragma once
// Tela inicial (tela 2): botões grandes de atalho para as funções mais usadas.
// Cada botão clica o item do menu principal de mesmo nome, e por isso faz
// exatamente o que o menu faz e respeita o mesmo estado (sem login ou sem
// permissão o item desabilitado não faz nada). Os botões fiscais aparecem só
// para os modelos de documento ligados nas configurações da empresa.
#include "widgets/view.padrao.h"

#include <QColor>
#include <QList>
#include <QString>

class QToolButton;

class TInicioView : public TPadraoView {
    Q_OBJECT
public:
    explicit TInicioView(QWidget* dono = nullptr);
    ~TInicioView() override;

    QWidget* FlowPanel1 = nullptr;
    QToolButton *btnCaixa = nullptr, *btnProdutos = nullptr, *btnClientes = nullptr, *btnVendas = nullptr,
                *btnDespesas = nullptr, *btnBalanco = nullptr, *btnContasPagar = nullptr, *btnNFC = nullptr,
                *btnNFE = nullptr, *btnMDF = nullptr, *btnCTE = nullptr, *btnCTEOS = nullptr,
                *btnMesas = nullptr;

    // O clique de todos os botões: o nome do botão escolhe o item do menu.
    void btnCaixaClick(QObject* sender);
    // Botões fiscais conforme os modelos ligados (no lugar de Iniciar).
    void AtualizaBotoes();

    // Item do menu principal clicado pelo botão de nome dado; vazio para um
    // nome fora da tabela.
    static QString MenuDoBotao(const QString& botao);
    // Os botões, na ordem do painel.
    QList<QToolButton*> Botoes() const;
    // A moldura do botão com o foco, por dentro da borda.
    static constexpr QRgb CorMolduraFoco = 0xFF1E88E5;
    static constexpr int LarguraMolduraFoco = 3;

private:
    QToolButton* CriaBotao(const char* nome, int imagem, const QStringList& dica);
};
