#pragma once
// Regras interestaduais (tabela TRIB_INTER): cada conjunto liga a regra da
// venda interna às regras da venda para outro estado (consumidor final e
// revenda). Uma regra fiscal participa de um conjunto no máximo, em qualquer
// das três colunas: assim o caminho de volta (de fora para dentro do estado)
// sabe sempre a que conjunto a regra pertence.
#include <memory>

class QStandardItemModel;

class ITribInterModel {
public:
    virtual ~ITribInterModel() = default;

    // Todos os conjuntos com as descrições das três regras, pela interna.
    virtual void get(QStandardItemModel& dados) = 0;
    // Grava (ou troca) o conjunto da regra interna; avisa e devolve false
    // quando falta uma regra ou uma delas já está em outro conjunto.
    virtual bool salvar(int interno, int final, int revenda) = 0;
    virtual bool remove(int interno) = 0;
    // Regra a usar no cenário (1 interno, 2 interestadual consumidor final,
    // 3 interestadual revenda); sem conjunto, a própria regra.
    virtual int resolve(int id, int cenario) = 0;
};

std::shared_ptr<ITribInterModel> NovoTribInterModel();
