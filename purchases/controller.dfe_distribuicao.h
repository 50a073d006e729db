#pragma once
// Ações da tela de documentos da SEFAZ (distribuição de DF-e): buscar,
// manifestar, baixar o XML completo, importar para a entrada de XML, trazer
// pela chave, excluir, imprimir o DANFE e exportar. Cada ação pergunta,
// mostra o andamento e diz o resultado nos diálogos do programa; o resultado
// diz se a lista da tela precisa ser relida.
#include <QStringList>
#include <memory>

class IDFeController {
public:
    virtual ~IDFeController() = default;
    // true quando documentos novos foram gravados.
    virtual bool Buscar() = 0;
    // Ids em texto; true quando ao menos um foi manifestado.
    virtual bool Manifestar(const QStringList& ids, int manifestacao) = 0;
    // true quando ao menos um XML completo foi guardado.
    virtual bool BaixarXML(const QStringList& ids) = 0;
    virtual bool Importar(int id) = 0;
    // true quando a linha entrou ou já estava; id a posicionar na grade.
    virtual bool AdicionarPorChave(int& id) = 0;
    virtual bool Excluir(int id) = 0;
    virtual void ImprimirDanfe(int id) = 0;
    virtual bool Exportar(int id) = 0;
};

std::shared_ptr<IDFeController> NovoDFeController();
