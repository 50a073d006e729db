#pragma once
// Tela 10, Grupos de Produtos: lista, cria, renomeia e exclui os grupos.
#include "masterdata/view.cadastro_simples.h"

class TProdutoGrupoView : public TCadastroSimplesView {
    Q_OBJECT
public:
    explicit TProdutoGrupoView(QWidget* dono = nullptr);

    QLineEdit* EditDescr = nullptr; // a caixa de texto da base

public slots:
    void btnExcluirClick();
    void EditDescrExit() { EditTextoExit(); }

protected:
    void LeDados(QStandardItemModel& dados) override;
    bool Grava(int modo, int& id, const QString& texto) override;
    bool Existe(int modo, int id, const QString& texto) override;
    QString TituloTexto() const override { return QStringLiteral("Descrição"); }
    QString AvisoTextoVazio() const override { return QStringLiteral("Informe a descrição do grupo!"); }
};
