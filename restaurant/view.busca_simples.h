#pragma once
// Busca simples (janela modal): uma caixa de busca e a grade das linhas que a
// consulta dada devolve para o texto. Enter ou duplo clique escolhe a linha
// atual (a primeira coluna é o ID); Esc sai sem escolha.
#include <QDialog>
#include <functional>

class QLineEdit;
class QStandardItemModel;
class QTableView;

class TBuscaSimplesView : public QDialog {
    Q_OBJECT
public:
    // consulta(dados, texto) enche os dados; a primeira coluna é o ID.
    using TConsulta = std::function<void(QStandardItemModel& dados, const QString& texto)>;
    TBuscaSimplesView(const QString& titulo, TConsulta consulta, QWidget* pai = nullptr);

    QLineEdit* EditBusca = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    int IDSelecionado = 0;

    void DefinirBusca(const QString& texto);
    void Busca();
    void Seleciona();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    TConsulta m_consulta;
};
