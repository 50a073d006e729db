#pragma once
// Mapa das mesas (tela 48): as 40 mesas, livres ou ocupadas com a quantidade
// de itens e o total; uma mesa abre com um clique ou pelo número digitado.
#include "widgets/view.padrao.h"

#include <QIcon>
#include <array>

class QLabel;
class QLineEdit;
class QToolButton;
class TBotao;

class TMesaView : public TPadraoView {
    Q_OBJECT
public:
    static constexpr int QuantidadeMesas = 40;

    explicit TMesaView(QWidget* dono = nullptr);

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QLineEdit* EditNumeroMesa = nullptr;
    // Índices 1..40 (o 0 fica vazio).
    std::array<QToolButton*, QuantidadeMesas + 1> Botoes{};
    std::array<QLabel*, QuantidadeMesas + 1> Numeros{};
    // Imagem 0: mesa livre; 1: ocupada.
    std::array<QIcon, 2> ImageListMesa;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    void AtualizaMesas();
    // Imagem mostrada na mesa (0 livre, 1 ocupada).
    int ImagemMesa(int mesa) const;
    Q_INVOKABLE void AbreMesa(int mesa);
    Q_INVOKABLE void AbreMesaDigitada();
    Q_INVOKABLE void btnFecharClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    std::array<int, QuantidadeMesas + 1> m_imagem{};
};
