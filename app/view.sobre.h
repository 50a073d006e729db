#pragma once
// Janela Sobre (modal): a versão do sistema, o endereço da Velmarde e, quando
// o serviço oferece uma versão nova do programa, o botão que a instala.
#include <QDialog>

#include <functional>

class QLabel;
class TBotao;
class TQuorApi;

class TSobreView : public QDialog {
    Q_OBJECT
public:
    explicit TSobreView(QWidget* dono = nullptr);
    ~TSobreView() override;

    QLabel* ImageLogo = nullptr;
    QLabel* LabelVersao = nullptr;
    TBotao* btnAtualizar = nullptr;
    QLabel* LabelVersaoDisponivel = nullptr;
    QLabel* LabelSite = nullptr;

    // A procura por versão nova já rodou (ou roda) nesta exibição.
    bool Verificado = false;
    // A procura está em andamento, fora da thread da janela.
    bool Procurando = false;
    // Uma versão nova foi instalada (a janela principal reinicia o sistema).
    bool Atualizou = false;

    void FormCreate();
    // Na primeira ativação: pergunta ao serviço, fora da thread da janela, se
    // há versão nova; volta já, e a resposta aparece quando chega.
    void FormActivate();
    void btnAtualizarClick();
    void LabelSiteClick();

    // Endereço da Velmarde mostrado e aberto pelo rótulo do site.
    static QString EnderecoSite();

    // Ajuste do cliente do serviço logo depois de criado (os testes apontam o
    // executável a trocar para a pasta temporária).
    static std::function<void(TQuorApi&)> AjustaApi;

signals:
    // A procura terminou e a janela já mostra o resultado.
    void ProcuraTerminada();

protected:
    bool event(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void MostraProcura(bool existe, bool alcancado);
};
